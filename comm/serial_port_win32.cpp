#include "comm/serial_port.h"

#include "comm/traffic_log.h"

// Placeholder until the Windows serial device lands.
namespace zentrik {
struct SerialPort::Device {};
SerialPort::SerialPort(const ParameterMap& parameters, bool& ok) : device_(new Device) {
    ok = Start(parameters);
}
SerialPort::~SerialPort() { Close(); }
bool SerialPort::Open() { return false; }
void SerialPort::CloseDevice() {}
bool SerialPort::ReceiveExactly(unsigned char*, int, int) { return false; }
bool SerialPort::SendAll(const unsigned char*, int, int) { return false; }
void SerialPort::PurgeDevice() {}
bool SerialPort::ApplyBaudRate() { return false; }
}  // namespace zentrik
