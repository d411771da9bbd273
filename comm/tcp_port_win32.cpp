#include "comm/tcp_port.h"

// Placeholder until the TCP transport lands.
namespace zentrik {
struct TcpPort::State {};
TcpPort::TcpPort(ParameterMap, bool& ok) { ok = false; }
TcpPort::~TcpPort() = default;
void TcpPort::Close() {}
bool TcpPort::Read(unsigned char*, int, int) { return false; }
bool TcpPort::Write(const unsigned char*, int, int) { return false; }
void TcpPort::ClearInput() {}
int TcpPort::PendingInput() { return 0; }
bool TcpPort::IsOpen() { return false; }
bool TcpPort::Reopen() { return false; }
Port* TcpPort::TakeConnection(const ParameterMap&, int) { return nullptr; }
int TcpPort::SetBaudRate(int) { return 1; }
}  // namespace zentrik
