// Pieces the pty and TCP servers share (POSIX): a pipe that wakes a
// serving thread out of poll(), and a pump that moves the adapter's output
// to a non-blocking descriptor.
#pragma once

#include <cstdint>

#include "sim/simulated_adapter.h"

namespace zentrik::sim {

class WakePipe {
  public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool ok() const { return readFd_ >= 0; }
    int ReadFd() const { return readFd_; }
    void Wake();
    // Forgets earlier wake-ups (before a serving thread starts again).
    void Drain();

  private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

class OutputPump {
  public:
    // socket: use send() without SIGPIPE instead of write().
    explicit OutputPump(bool socket) : socket_(socket) {}

    // Takes what the adapter has sent by now and writes what fd will take.
    // False when fd failed.
    bool Flush(SimulatedAdapter& adapter, int fd, uint32_t now);
    bool HasPending() const { return head_ < tail_; }
    void Clear() { head_ = tail_ = 0; }

  private:
    bool socket_;
    uint8_t buffer_[4096];
    int head_ = 0;
    int tail_ = 0;
};

// poll() time-out for a serving thread: until the adapter's next event,
// at most capMs when capMs >= 0; -1 waits for input only.
int PollTimeout(SimulatedAdapter& adapter, uint32_t now, int capMs);

}  // namespace zentrik::sim
