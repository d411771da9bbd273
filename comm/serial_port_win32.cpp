#include "comm/serial_port.h"

#include "comm/traffic_log.h"

// Placeholder until the serial transport lands.
namespace zentrik {
struct SerialPort::Device {};
SerialPort::SerialPort(const ParameterMap&, bool& ok) { ok = false; }
SerialPort::~SerialPort() = default;
void SerialPort::Close() {}
bool SerialPort::Read(unsigned char*, int, int) { return false; }
bool SerialPort::Write(const unsigned char*, int, int) { return false; }
void SerialPort::ClearInput() {}
int SerialPort::PendingInput() { return 0; }
bool SerialPort::IsOpen() { return false; }
bool SerialPort::Reopen() { return false; }
Port* SerialPort::TakeConnection(const ParameterMap&, int) { return nullptr; }
int SerialPort::SetBaudRate(int) { return -1; }
}  // namespace zentrik
