// The thread a pty or TCP server serves on, and the pipe that ends it
// (POSIX): what starting and stopping a server has in common.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "sim/stream_pump.h"

namespace zentrik::sim {

class ServingThread {
  public:
    // False, with the reason, while serving or when the wake pipe is missing.
    bool CanStart(std::string& error) const;
    // Runs serve on a thread of its own; serve returns once WakeFd() is readable.
    void Start(std::function<void()> serve);
    // Wakes the serving loop and waits for it to end; false when none ran.
    bool Stop();
    // The serving loop polls this along with its own descriptors.
    int WakeFd() const { return wake_.ReadFd(); }

  private:
    WakePipe wake_;
    std::thread thread_;
    bool running_ = false;
};

}  // namespace zentrik::sim
