// What a TcpPort's caller and its I/O thread share: the two byte queues, who
// reads the socket, whether the link has ended, and the waits on them.
//
// The I/O thread receives into the receive queue and sends what the caller
// could not hand to the socket at once. While the caller reads (a download
// reads a reply after every command), the socket's input is the caller's:
// it waits on the socket and takes the bytes itself, with no hand-over
// between threads; the I/O thread takes the input back once the caller has
// not read for a while, and whenever it has bytes of its own to send.
#pragma once

#include <cstdint>

#include "comm/runtime.h"
#include "comm/wait_lock.h"

namespace zentrik {

class TcpQueues {
  public:
    // After this long without a Read, the I/O thread receives again.
    static constexpr int kCallerIdleMs = 100;

    // The I/O thread's side.
    // Appends received bytes as one block.
    void Deliver(const uint8_t* bytes, int count);
    // Takes up to capacity bytes to send, oldest first. The I/O thread holds
    // them until its next call, so that nothing overtakes them; while it
    // holds any, the input is its own.
    int TakeOutgoing(uint8_t* out, int capacity);
    // The peer has closed or reset the connection: from now on a receive
    // short of bytes and every send fail at once.
    void End();
    // Settles who reads the socket before the I/O thread waits: hands the
    // input to a caller that asked for it (unless the thread is sending),
    // and takes it back from a caller that has gone idle. True when the
    // I/O thread is to watch the input itself.
    bool IoThreadWatchesInput(bool sending);

    // The caller's side. Every call but Offer takes the lock itself; the
    // caller of Offer, BeginRead and the rest holds it (lock()).
    WaitLock& lock() { return lock_; }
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

    // With the lock held, for Read:
    enum class Step {
        kTake,       // the queue holds the bytes
        kFail,       // the link has ended
        kOwnSocket,  // the caller reads the socket itself (OwnSocket was called)
        kWait,       // the I/O thread has the input: Sleep, after waking it when told
    };
    // What to do next for count bytes; wakeIoThread is set when the I/O
    // thread must be woken (to hand the input over or to take it back).
    Step NextStep(int count, bool& wakeIoThread);
    // The caller takes the socket's input for a moment (to drop or count
    // what waits there); false when the input is the I/O thread's.
    bool ClaimSocket();
    // After the caller's own wait on the socket and receive: count bytes
    // came (0: none, -1: the stream ended or failed). Only a Read keeps the
    // input the caller's (reading says it is active).
    void ReleaseSocket(const uint8_t* received, int count, bool reading);
    ByteQueue& Received() { return receiveQueue_; }
    // Sleeps up to the time left of timeoutMs since start; false when none is left.
    bool Sleep(uint32_t start, int timeoutMs);

  private:
    void WakeCaller(bool wake);

    WaitLock lock_;         // held around every transfer of several bytes
    bool waiting_ = false;  // the caller sleeps in Sleep
    bool ended_ = false;
    bool ioHolds_ = false;         // the I/O thread has taken bytes it has not sent yet
    bool callerHasInput_ = false;  // the caller, not the I/O thread, reads the socket
    bool callerWantsInput_ = false;
    bool callerOnSocket_ = false;  // the caller waits on the socket or receives from it now
    uint32_t lastRead_ = 0;        // when the caller last left the socket
    ByteQueue receiveQueue_;
    ByteQueue sendQueue_;
};

template <typename SendNow>
int TcpQueues::Offer(const uint8_t* bytes, int count, SendNow sendNow) {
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
