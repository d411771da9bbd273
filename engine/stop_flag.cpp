/*
 * One process-wide flag, read and set only under its lock.
 */
#include "engine/stop_flag.h"

#include "comm/runtime.h"

namespace zentrik {
namespace {

// Created on first call, before any lock use.
Lock& StopLock() {
    static Lock lock;
    return lock;
}
bool stopRequested = false;

}  // namespace

void RequestStop() {
    LockGuard hold(StopLock());
    stopRequested = true;
}

bool StopRequested() {
    LockGuard hold(StopLock());
    return stopRequested;
}

}  // namespace zentrik
