// The platform-independent half of TcpPort: parameters, state and the queues
// that Read and Write wait on. Sockets live in tcp_port_<platform>.cpp.
#include "comm/tcp_port.h"

#include "comm/decimal_text.h"
#include "comm/tcp_queues.h"

namespace zentrik {

void TcpPort::Start(const ParameterMap& parameters) {
    queues_.reset(new TcpQueues);
    mode_ = GetParameter(parameters, "mode");
    remoteIp_ = GetParameter(parameters, "remote_ip");
    remotePort_ = LeadingDecimal(GetParameter(parameters, "remote_port"));
}

void TcpPort::Close() {
    if (open_) {
        Disconnect();
        open_ = false;
    }
}

// Read and Write work on the queues whether or not the port is open: bytes
// received before a close can still be read, and bytes written while closed
// go out after the next Reopen.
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
    queues_->Queue(buffer, count);
    WakeIoThread();
    return queues_->AwaitTaken(timeoutMs);
}

void TcpPort::ClearInput() {
    queues_->ClearReceived();
}

int TcpPort::PendingInput() {
    return queues_->Received();
}

bool TcpPort::IsOpen() {
    return open_;
}

bool TcpPort::Reopen() {
    Close();
    open_ = Connect();
    return open_;
}

Port* TcpPort::TakeConnection(const ParameterMap&, int) {
    return nullptr;
}

int TcpPort::SetBaudRate(int) {
    return 1;
}

}  // namespace zentrik
