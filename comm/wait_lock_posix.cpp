// Linux: a mutex and a futex word. The C++ condition variable would cost an
// extra system call per wait: it takes its mutex back as if contended, so
// the next unlock wakes nobody through the kernel.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>

#include "comm/wait_lock.h"

namespace zentrik {

struct WaitLock::Impl {
    std::mutex mutex;
    std::atomic<int> wakeUps{0};  // counts WakeAll calls; waiters sleep on it
};

WaitLock::WaitLock() : impl_(new Impl) {}
WaitLock::~WaitLock() = default;

void WaitLock::Lock() {
    impl_->mutex.lock();
}

void WaitLock::Unlock() {
    impl_->mutex.unlock();
}

void WaitLock::Wait(int waitMs) {
    // Read before the lock goes: a WakeAll after this point changes the word,
    // and the kernel then does not let the thread sleep.
    const int seen = impl_->wakeUps.load();
    impl_->mutex.unlock();
    timespec wait{waitMs / 1000, static_cast<long>(waitMs % 1000) * 1000000L};
    ::syscall(SYS_futex, reinterpret_cast<int*>(&impl_->wakeUps), FUTEX_WAIT_PRIVATE, seen, &wait,
              nullptr, 0);
    impl_->mutex.lock();
}

void WaitLock::WakeAll() {
    impl_->wakeUps.fetch_add(1);
    ::syscall(SYS_futex, reinterpret_cast<int*>(&impl_->wakeUps), FUTEX_WAKE_PRIVATE, INT_MAX,
              nullptr, nullptr, 0);
}

}  // namespace zentrik
