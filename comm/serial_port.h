// Port over a serial device: a COM port on Windows, a device path on Linux
// (/dev/ttyUSB0, /dev/rfcomm0, a pty). Raw 8N1, no flow control, DTR and RTS
// off. All I/O runs on the calling thread; waiting is by events, not spinning.
#pragma once

#include <memory>
#include <string>

#include "comm/port.h"

namespace zentrik {

class TrafficLog;

class SerialPort : public Port {
  public:
    // ok tells whether the device opened; the object exists either way.
    SerialPort(const ParameterMap& parameters, bool& ok);
    ~SerialPort() override;

    void Close() override;
    bool Read(unsigned char* buffer, int count, int timeoutMs) override;
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override;
    void ClearInput() override;
    int PendingInput() override;
    bool IsOpen() override;
    bool Reopen() override;
    Port* TakeConnection(const ParameterMap& parameters, int timeoutMs) override;
    int SetBaudRate(int rate) override;

  private:
    struct Device;  // the platform's handle and receive buffer

    // Common to both platforms (serial_port.cpp).
    bool Start(const ParameterMap& parameters);
    std::string NameAndBaud() const;
    void LogOpened();
    void LogClosed();

    // One per platform (serial_port_posix.cpp, serial_port_win32.cpp).
    bool Open();
    void CloseDevice();
    bool ReceiveExactly(unsigned char* buffer, int count, int timeoutMs);
    bool SendAll(const unsigned char* buffer, int count, int timeoutMs);
    void PurgeDevice();
    bool ApplyBaudRate();

    std::string mode_;
    std::string name_;
    int baud_ = 0;
    bool open_ = false;
    std::unique_ptr<Device> device_;
    std::unique_ptr<TrafficLog> log_;
};

}  // namespace zentrik
