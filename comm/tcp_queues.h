// The two byte queues between a TcpPort's caller and its I/O thread, the
// state both sides share, and the waits on it. The caller sleeps only while
// it has to; the I/O thread wakes it only when it sleeps.
#pragma once

#include <cstdint>

#include "comm/runtime.h"
#include "comm/wait_lock.h"

namespace zentrik {

class TcpQueues {
  public:
    // The I/O thread's side.
    // Appends received bytes as one block.
    void Deliver(const uint8_t* bytes, int count);
    // Takes up to capacity bytes to send, oldest first. The I/O thread holds
    // them until its next call, so that nothing overtakes them.
    int TakeOutgoing(uint8_t* out, int capacity);
    // The peer has closed or reset the connection: from now on a Receive
    // short of bytes and every send fail at once.
    void End();

    // The caller's side.
    // Exactly count bytes within timeoutMs, taken as one block; false leaves
    // the queue as it was.
    bool Receive(uint8_t* out, int count, int timeoutMs);
    // Hands count bytes on. When nothing waits to go before them, they go
    // straight to sendNow(bytes, count), which returns the bytes it sent (0
    // when the socket has no room) or -1 when the connection is gone; what
    // it did not take is queued for the I/O thread. Returns the number of
    // bytes queued, or -1 when the link has ended.
    template <typename SendNow>
    int Offer(const uint8_t* bytes, int count, SendNow sendNow);
    // True once the I/O thread has taken every queued byte; false at the
    // deadline, with the bytes left queued for later, or at once when the
    // link has ended.
    bool AwaitTaken(int timeoutMs);
    void ClearReceived();
    int Received();

  private:
    // With lock_ held: sleeps up to the time left of timeoutMs since start;
    // false when none is left.
    bool Sleep(uint32_t start, int timeoutMs);

    WaitLock lock_;         // held around every transfer of several bytes
    bool waiting_ = false;  // the caller sleeps in Receive or AwaitTaken
    bool ended_ = false;
    bool ioHolds_ = false;  // the I/O thread has taken bytes it has not sent yet
    ByteQueue receiveQueue_;
    ByteQueue sendQueue_;
};

template <typename SendNow>
int TcpQueues::Offer(const uint8_t* bytes, int count, SendNow sendNow) {
    WaitLock::Hold hold(lock_);
    if (ended_) {
        return -1;
    }
    int sent = 0;
    if (!ioHolds_ && sendQueue_.IsEmpty()) {
        sent = sendNow(bytes, count);
        if (sent < 0) {
            ended_ = true;
            return -1;
        }
    }
    sendQueue_.Push(bytes + sent, count - sent);
    return count - sent;
}

}  // namespace zentrik
