#include "comm/tcp_queues.h"

#include <chrono>

namespace zentrik {

void TcpQueues::Deliver(const uint8_t* bytes, int count) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        receiveQueue_.Push(bytes, count);
    }
    delivered_.notify_all();
}

int TcpQueues::TakeOutgoing(uint8_t* out, int capacity) {
    int taken = 0;
    bool empty = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        taken = sendQueue_.Take(out, capacity);
        empty = sendQueue_.IsEmpty();
    }
    if (taken > 0 && empty) {
        taken_.notify_all();
    }
    return taken;
}

bool TcpQueues::Receive(uint8_t* out, int count, int timeoutMs) {
    const uint32_t start = TickCountMs();
    std::unique_lock<std::mutex> hold(lock_);
    while (receiveQueue_.Size() < count) {
        int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        if (left <= 0) {
            return false;
        }
        delivered_.wait_for(hold, std::chrono::milliseconds(left));
    }
    receiveQueue_.Take(out, count);
    return true;
}

void TcpQueues::Queue(const uint8_t* bytes, int count) {
    std::lock_guard<std::mutex> hold(lock_);
    sendQueue_.Push(bytes, count);
}

bool TcpQueues::AwaitTaken(int timeoutMs) {
    const uint32_t start = TickCountMs();
    std::unique_lock<std::mutex> hold(lock_);
    while (!sendQueue_.IsEmpty()) {
        int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        if (left <= 0) {
            return false;
        }
        taken_.wait_for(hold, std::chrono::milliseconds(left));
    }
    return true;
}

void TcpQueues::ClearReceived() {
    std::lock_guard<std::mutex> hold(lock_);
    receiveQueue_.Clear();
}

int TcpQueues::Received() {
    return receiveQueue_.Size();
}

}  // namespace zentrik
