#include "comm/tcp_port.h"

#include "comm/tcp_queues.h"

// Placeholder until the Windows socket layer lands.
namespace zentrik {
struct TcpPort::State {};
TcpPort::TcpPort(ParameterMap parameters, bool& ok) : state_(new State) {
    Start(parameters);
    ok = false;
}
TcpPort::~TcpPort() { Close(); }
bool TcpPort::Connect() { return false; }
void TcpPort::Disconnect() {}
void TcpPort::WakeIoThread() {}
void TcpPort::IoLoop(void*) {}
}  // namespace zentrik
