/*
 * Implements the state a TcpPort's caller and its I/O thread share, changed only under lock_. The
 * caller is woken only after the lock is dropped, and only when it sleeps in Sleep. The I/O thread
 * calls Deliver, TakeOutgoing, End and IoThreadWatchesInput, each of which takes the lock. Read,
 * holding the lock, steps through NextStep, ClaimSocket, ReleaseSocket and Sleep. Ownership of the
 * socket's input moves through callerWantsInput_, callerHasInput_ and callerOnSocket_: NextStep
 * asks for it, IoThreadWatchesInput grants it or takes it back, and it is never taken while the
 * caller is on the socket.
 */
#include "comm/tcp_queues.h"

namespace zentrik {

// Callers decide under the lock and call this after releasing it, since WakeAll must run without
// the lock held.
void TcpQueues::WakeCaller(bool wake) {
    if (wake) {
        lock_.WakeAll();
    }
}

void TcpQueues::Deliver(const uint8_t* bytes, int count) {
    bool wake = false;
    {
        WaitLock::Hold hold(lock_);
        receiveQueue_.Push(bytes, count);
        wake = waiting_;
    }
    WakeCaller(wake);
}

int TcpQueues::TakeOutgoing(uint8_t* out, int capacity) {
    int taken = 0;
    bool wake = false;
    {
        WaitLock::Hold hold(lock_);
        taken = sendQueue_.Take(out, capacity);
        // ioHolds_ stays true until a call takes nothing, so Offer and NextStep still treat the
        // bytes in the I/O thread's hands as pending.
        ioHolds_ = taken > 0;
        // The caller is in Write then, never on the socket: the input goes
        // back to the I/O thread, which waits for room to send.
        if (ioHolds_) {
            callerHasInput_ = false;
        }
        // The caller is woken only when this call has just emptied the queue, which is the state
        // AwaitTaken waits for.
        wake = waiting_ && taken > 0 && sendQueue_.IsEmpty();
    }
    WakeCaller(wake);
    return taken;
}

void TcpQueues::End() {
    bool wake = false;
    {
        WaitLock::Hold hold(lock_);
        ended_ = true;
        wake = waiting_;
    }
    WakeCaller(wake);
}

bool TcpQueues::IoThreadWatchesInput(bool sending) {
    bool wake = false;
    bool watch = false;
    {
        WaitLock::Hold hold(lock_);
        // A request is granted only while the thread has nothing to send; otherwise it stays
        // pending for a later call.
        if (callerWantsInput_ && !sending) {
            callerWantsInput_ = false;
            callerHasInput_ = true;
            wake = waiting_;
        } else if (callerHasInput_ && !callerOnSocket_ &&
                   (sending || TimeLeftMs(lastRead_, kCallerIdleMs, TickCountMs()) <= 0)) {
            callerHasInput_ = false;
        }
        watch = !callerHasInput_;
    }
    WakeCaller(wake);
    return watch;
}

TcpQueues::Step TcpQueues::NextStep(int count, bool& wakeIoThread) {
    wakeIoThread = false;
    // Queued bytes are taken even after the link has ended: for count 10, a queue of 12 gives
    // kTake, a queue of 4 with ended_ set gives kFail.
    if (receiveQueue_.Size() >= count) {
        return Step::kTake;
    }
    if (ended_) {
        return Step::kFail;
    }
    const bool sendPending = ioHolds_ || !sendQueue_.IsEmpty();
    if (!sendPending && ClaimSocket()) {
        return Step::kOwnSocket;
    }
    if (callerHasInput_) {
        callerHasInput_ = false;  // the I/O thread must watch both ways now
        wakeIoThread = true;
    } else if (!callerWantsInput_ && !sendPending) {
        callerWantsInput_ = true;
        wakeIoThread = true;
    }
    return Step::kWait;
}

bool TcpQueues::ClaimSocket() {
    callerOnSocket_ = callerHasInput_;
    return callerOnSocket_;
}

void TcpQueues::ReleaseSocket(const uint8_t* received, int count, bool reading) {
    callerOnSocket_ = false;
    if (reading) {
        // Only a Read restarts the idle clock, so a claim made to drop or count bytes does not
        // delay the I/O thread taking the input back.
        lastRead_ = TickCountMs();
    }
    if (count > 0) {
        receiveQueue_.Push(received, count);
    } else if (count < 0) {
        ended_ = true;  // closed or reset by the peer
    }
}

bool TcpQueues::Sleep(uint32_t start, int timeoutMs) {
    const int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
    if (left <= 0) {
        return false;
    }
    // Set and cleared under the lock, so the I/O thread's check of waiting_ and this Wait cannot
    // miss each other.
    waiting_ = true;
    lock_.Wait(left);
    waiting_ = false;
    return true;
}

bool TcpQueues::AwaitTaken(int timeoutMs) {
    const uint32_t start = TickCountMs();
    WaitLock::Hold hold(lock_);
    // Checked again after every wake, since Wait may return early; the deadline runs from the
    // first entry, not from each sleep.
    while (!sendQueue_.IsEmpty()) {
        if (ended_ || !Sleep(start, timeoutMs)) {
            return false;
        }
    }
    return true;
}

}  // namespace zentrik
