// A lock and one condition its holder can wait on, for the hand-over of
// bytes between a port's caller and its I/O thread. Each platform uses what
// waits cheapest there: on Windows an SRW lock and a condition variable,
// which wait inside the process (under Wine too), where the C++ runtime's
// mutex and condition variable take several trips through the system per
// wait.
#pragma once

#include <memory>

namespace zentrik {

class WaitLock {
  public:
    WaitLock();
    ~WaitLock();
    WaitLock(const WaitLock&) = delete;
    WaitLock& operator=(const WaitLock&) = delete;

    void Lock();
    void Unlock();
    // With the lock held: releases it, sleeps until WakeAll or for up to
    // waitMs, and takes it again. May return early; callers check again.
    void Wait(int waitMs);
    // Wakes every thread in Wait; call without the lock held.
    void WakeAll();

    // Holds the lock for a scope.
    class Hold {
      public:
        explicit Hold(WaitLock& lock) : lock_(lock) { lock_.Lock(); }
        ~Hold() { lock_.Unlock(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        WaitLock& lock_;
    };

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrik
