#include "comm/tcp_queues.h"

namespace zentrik {

void TcpQueues::Deliver(const uint8_t* bytes, int count) {
    bool wake = false;
    {
        WaitLock::Hold hold(lock_);
        receiveQueue_.Push(bytes, count);
        wake = waiting_;
    }
    if (wake) {
        lock_.WakeAll();
    }
}

int TcpQueues::TakeOutgoing(uint8_t* out, int capacity) {
    int taken = 0;
    bool wake = false;
    {
        WaitLock::Hold hold(lock_);
        taken = sendQueue_.Take(out, capacity);
        ioHolds_ = taken > 0;
        wake = waiting_ && taken > 0 && sendQueue_.IsEmpty();
    }
    if (wake) {
        lock_.WakeAll();
    }
    return taken;
}

void TcpQueues::End() {
    bool wake = false;
    {
        WaitLock::Hold hold(lock_);
        ended_ = true;
        wake = waiting_;
    }
    if (wake) {
        lock_.WakeAll();
    }
}

bool TcpQueues::Sleep(uint32_t start, int timeoutMs) {
    const int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
    if (left <= 0) {
        return false;
    }
    waiting_ = true;
    lock_.Wait(left);
    waiting_ = false;
    return true;
}

bool TcpQueues::Receive(uint8_t* out, int count, int timeoutMs) {
    const uint32_t start = TickCountMs();
    WaitLock::Hold hold(lock_);
    while (receiveQueue_.Size() < count) {
        if (ended_ || !Sleep(start, timeoutMs)) {
            return false;
        }
    }
    receiveQueue_.Take(out, count);
    return true;
}

bool TcpQueues::AwaitTaken(int timeoutMs) {
    const uint32_t start = TickCountMs();
    WaitLock::Hold hold(lock_);
    while (!sendQueue_.IsEmpty()) {
        if (ended_ || !Sleep(start, timeoutMs)) {
            return false;
        }
    }
    return true;
}

void TcpQueues::ClearReceived() {
    WaitLock::Hold hold(lock_);
    receiveQueue_.Clear();
}

int TcpQueues::Received() {
    WaitLock::Hold hold(lock_);
    return receiveQueue_.Size();
}

}  // namespace zentrik
