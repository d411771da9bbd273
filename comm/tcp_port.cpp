// The platform-independent half of TcpPort: the settings check, the I/O
// loop, and the queues that Read and Write wait on. Sockets live in
// tcp_port_<platform>.cpp.
#include "comm/tcp_port.h"

#include "comm/ipv4_address.h"
#include "comm/tcp_queues.h"

namespace zentrik {
namespace {

// Bytes moved between the socket and the queues per step.
constexpr int kIoBlock = 2048;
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
            taken = port.queues_->TakeOutgoing(outgoing, kIoBlock);
            lastProgress = TickCountMs();
            trySend = true;
        }
        lookAtQueue = false;
        const bool sending = sent < taken;
        if (sending && trySend) {
            int put = port.SendSome(outgoing + sent, taken - sent);
            if (put < 0) {
                port.queues_->End();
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
            waitMs = left > 0 ? left : 0;
        }
        const IoEvents events = port.AwaitIo(sending, waitMs);
        if (events.failed || events.stalled) {
            return;  // later writes time out
        }
        if (events.readable) {
            int got = port.ReceiveSome(incoming, kIoBlock);
            if (got > 0) {
                port.queues_->Deliver(incoming, got);
            } else if (got < 0) {
                port.queues_->End();  // closed or reset by the peer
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
    return count == 0 || queues_->Receive(buffer, count, timeoutMs);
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
    const int queued = queues_->Offer(
        buffer, count, [this](const uint8_t* bytes, int size) { return SendSome(bytes, size); });
    if (queued <= 0) {
        return queued == 0;
    }
    WakeIoThread();
    return queues_->AwaitTaken(timeoutMs);
}

void TcpPort::ClearInput() {
    queues_->ClearReceived();
}

int TcpPort::PendingInput() {
    return queues_->Received();
}

int TcpPort::SetBaudRate(int) {
    return 1;
}

}  // namespace zentrik
