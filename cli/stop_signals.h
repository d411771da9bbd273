// While a StopSignals object lives, Ctrl-C and termination requests (SIGINT,
// SIGTERM, SIGHUP; on Windows the console's Ctrl-C, Ctrl-Break and close)
// stop the jobs of every engine in its StopTargets. A second request ends
// the process at once with exit code 1. One object per process at a time;
// create it before any other thread.
#pragma once

#include <memory>

#include "cli/stop_targets.h"

namespace zentrik::cli {

class StopSignals {
  public:
    // Called on a thread of its own (never inside a signal handler), with
    // immediate false for the first request and true just before the
    // process ends on the second.
    using Notify = void (*)(void* context, bool immediate);

    StopSignals(StopTargets& targets, Notify notify, void* context);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrik::cli
