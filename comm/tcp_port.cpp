// The platform-independent half of TcpPort: the settings check, the I/O
// loop, and Read and Write over the queues and the socket (who reads the
// socket when: tcp_queues.h). Sockets live in tcp_port_<platform>.cpp.
#include "comm/tcp_port.h"

#include "comm/ipv4_address.h"
#include "comm/tcp_queues.h"

namespace zentrik {
namespace {

// Output the peer has not taken for this long ends the I/O thread.
constexpr int kSendStallMs = 5000;

}  // namespace

TcpPort::TcpPort() : queues_(new TcpQueues) {}

TcpPort::~TcpPort() {
    if (ioThread_) {
        ioStop_ = true;
        WakeIoThread();
        ioThread_.reset();  // waits for the loop to end
    }
}

OpenResult<TcpPort> TcpPort::Open(const TcpSettings& settings) {
    // An address that does not parse would become the broadcast address, and
    // a port outside 1..65535 some other port.
    uint32_t address = 0;
    if (!ParseIPv4Address(settings.address, address) || settings.port < 1 ||
        settings.port > 65535) {
        return OpenFailure::kBadSettings;
    }
    std::unique_ptr<TcpPort> port(new TcpPort);
    OpenFailure failure = port->Connect(address, static_cast<uint16_t>(settings.port));
    if (failure != OpenFailure::kNone) {
        return failure;
    }
    port->ioThread_.reset(new Thread(&TcpPort::IoLoop, port.get()));
    return OpenResult<TcpPort>(std::move(port));
}

void TcpPort::IoLoop(void* argument) {
    TcpPort& port = *static_cast<TcpPort*>(argument);
    TcpQueues& queues = *port.queues_;
    uint8_t incoming[kIoBlock];
    uint8_t outgoing[kIoBlock];
    int sent = 0;
    int taken = 0;
    // The send queue is looked at only when the caller has queued bytes (it
    // wakes the thread) or a block has gone out, so that the thread does not
    // take the queues' lock while the caller works with the reply.
    bool lookAtQueue = true;
    bool trySend = false;
    uint32_t lastProgress = 0;

    while (!port.ioStop_) {
        if (lookAtQueue && sent == taken) {
            sent = 0;
            taken = queues.TakeOutgoing(outgoing, kIoBlock);
            lastProgress = TickCountMs();
            trySend = true;
        }
        lookAtQueue = false;
        const bool sending = sent < taken;
        if (sending && trySend) {
            int put = port.SendSome(outgoing + sent, taken - sent);
            if (put < 0) {
                queues.End();
                return;
            }
            if (put > 0) {
                sent += put;
                lastProgress = TickCountMs();
                lookAtQueue = sent == taken;
                continue;
            }
            trySend = false;  // no room: wait until there is
        }
        int waitMs = -1;
        if (sending) {
            int32_t left = TimeLeftMs(lastProgress, kSendStallMs, TickCountMs());
            if (left <= 0) {
                return;  // the peer takes nothing: later writes time out
            }
            waitMs = left;
        }
        const bool watchInput = queues.IoThreadWatchesInput(sending);
        if (!watchInput && (waitMs < 0 || waitMs > TcpQueues::kCallerIdleMs)) {
            waitMs = TcpQueues::kCallerIdleMs;  // to take the input back from an idle caller
        }
        const IoEvents events = port.AwaitIo(watchInput, sending, waitMs);
        if (events.failed) {
            return;  // later writes time out
        }
        if (watchInput && events.readable) {
            int got = port.ReceiveSome(incoming, kIoBlock);
            if (got > 0) {
                queues.Deliver(incoming, got);
            } else if (got < 0) {
                queues.End();  // closed or reset by the peer
                return;
            }
        }
        lookAtQueue = events.woken;
        trySend = true;
    }
}

bool TcpPort::Read(unsigned char* buffer, int count, int timeoutMs) {
    if (count < 0 || (buffer == nullptr && count > 0)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    TcpQueues& queues = *queues_;
    const uint32_t start = TickCountMs();
    WaitLock::Hold hold(queues.lock());
    // The first pass always looks at the socket, even with no time to wait.
    for (bool first = true;; first = false) {
        bool wakeIoThread = false;
        const TcpQueues::Step step = queues.NextStep(count, wakeIoThread);
        if (step == TcpQueues::Step::kTake) {
            queues.Received().Take(buffer, count);
            return true;
        }
        if (step == TcpQueues::Step::kFail) {
            return false;
        }
        if (step == TcpQueues::Step::kOwnSocket) {
            const int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
            if (left <= 0 && !first) {
                queues.ReleaseSocket(nullptr, 0, true);
                return false;
            }
            queues.lock().Unlock();
            const int got =
                AwaitInput(left > 0 ? left : 0) ? ReceiveSome(callerBlock_, kIoBlock) : 0;
            queues.lock().Lock();
            queues.ReleaseSocket(callerBlock_, got, true);
            continue;
        }
        if (wakeIoThread) {
            WakeIoThread();
        }
        if (!queues.Sleep(start, timeoutMs)) {
            return false;
        }
    }
}

bool TcpPort::Write(const unsigned char* buffer, int count, int timeoutMs) {
    if (count < 0 || (buffer == nullptr && count > 0)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // Straight to the socket when it has room and nothing is waiting to go
    // first; the I/O thread is woken only for what is left.
    int queued = 0;
    {
        WaitLock::Hold hold(queues_->lock());
        queued = queues_->Offer(buffer, count, [this](const uint8_t* bytes, int size) {
            return SendSome(bytes, size);
        });
    }
    if (queued <= 0) {
        return queued == 0;
    }
    WakeIoThread();
    return queues_->AwaitTaken(timeoutMs);
}

// Bytes in the socket that the caller has not received yet are dropped too.
void TcpPort::ClearInput() {
    TcpQueues& queues = *queues_;
    WaitLock::Hold hold(queues.lock());
    queues.Received().Clear();
    if (queues.ClaimSocket()) {
        // A look first: it costs less than a receive that finds nothing
        // (under Wine, a trip through the Wine server less).
        int got = 0;
        while (AwaitInput(0) && (got = ReceiveSome(callerBlock_, kIoBlock)) > 0) {
        }
        queues.ReleaseSocket(nullptr, got < 0 ? -1 : 0, false);
    }
}

int TcpPort::PendingInput() {
    TcpQueues& queues = *queues_;
    WaitLock::Hold hold(queues.lock());
    int pending = queues.Received().Size();
    if (queues.ClaimSocket()) {
        pending += InputWaiting();
        queues.ReleaseSocket(nullptr, 0, false);
    }
    return pending;
}

int TcpPort::SetBaudRate(int) {
    return 1;
}

}  // namespace zentrik
