// The engines that a stop request (Ctrl-C and the like) reaches. A request
// reaches every engine added so far and every engine added after it, so one
// made while a job is being set up is not lost. Safe from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/update_engine.h"

namespace zentrik::cli {

class StopTargets {
  public:
    // Adds an engine for as long as it lives; add it after its Init, which
    // clears a stop request.
    class Member {
      public:
        Member(StopTargets& targets, UpdateEngine& engine);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

      private:
        StopTargets& targets_;
        UpdateEngine& engine_;
    };

    // RequestStop on every engine, now and on those added later.
    void StopAll();
    bool Requested() const;
    // Waits up to ms for a stop request; true when one came (or had come).
    bool WaitForStop(uint32_t ms);

  private:
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<UpdateEngine*> engines_;
    bool requested_ = false;
};

}  // namespace zentrik::cli
