/*
 * Backs WaitLock on Windows with a slim reader/writer lock, always taken exclusively, and a
 * condition variable; Wait must run with the lock held, since the sleep releases it and retakes
 * it.
 */
#include <windows.h>

#include "comm/wait_lock.h"

namespace zentrik {

struct WaitLock::Impl {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

WaitLock::WaitLock() : impl_(new Impl) {}
WaitLock::~WaitLock() = default;

void WaitLock::Lock() {
    ::AcquireSRWLockExclusive(&impl_->lock);
}

void WaitLock::Unlock() {
    ::ReleaseSRWLockExclusive(&impl_->lock);
}

// A zero or negative waitMs becomes a zero timeout, so the call returns at once instead of
// sleeping.
void WaitLock::Wait(int waitMs) {
    ::SleepConditionVariableSRW(&impl_->condition, &impl_->lock,
                                waitMs > 0 ? static_cast<DWORD>(waitMs) : 0, 0);
}

void WaitLock::WakeAll() {
    ::WakeAllConditionVariable(&impl_->condition);
}

}  // namespace zentrik
