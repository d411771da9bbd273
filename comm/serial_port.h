// Port over a serial device: a COM port on Windows, a device path on Linux
// (/dev/ttyUSB0, /dev/rfcomm0, a pty). Raw 8N1, no flow control, DTR and RTS
// off. All I/O runs on the calling thread; waiting is by events, not spinning.
#pragma once

#include <memory>
#include <string>

#include "comm/link_settings.h"
#include "comm/port.h"
#include "comm/receive_buffer.h"

namespace zentrik {

class TrafficLog;

class SerialPort : public Port {
  public:
    // A rate of 0 or below, or a name too long for a device path, is refused
    // before any device is touched.
    static OpenResult<SerialPort> Open(const SerialSettings& settings);
    ~SerialPort() override;

    bool Read(unsigned char* buffer, int count, int timeoutMs) override;
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override;
    void ClearInput() override;
    int PendingInput() override;
    // A refused rate closes the device: a line at an unknown speed is of no
    // use, and every later Read and Write fails at once.
    int SetBaudRate(int rate) override;

  private:
    struct Device;  // the platform's handle, made by OpenDevice
    struct DeviceDeleter {
        void operator()(Device* device) const;
    };

    explicit SerialPort(const SerialSettings& settings);

    // Common to both platforms (serial_port.cpp).
    std::string NameAndBaud() const;
    void LogOpened();
    void Shutdown();
    bool ReceiveExactly(unsigned char* buffer, int count, int timeoutMs);
    bool SendAll(const unsigned char* buffer, int count, int timeoutMs);

    // One per platform (serial_port_posix.cpp, serial_port_win32.cpp).
    static bool DevicePathFor(const std::string& name, std::string& path);
    OpenFailure OpenDevice(const std::string& path);
    void CloseDevice();
    // Waits up to waitMs for input and takes what has come into the empty
    // receive buffer; false when the device fails.
    bool Fill(int waitMs);
    // Sends what the device takes within waitMs: the bytes sent, or -1.
    int SendSome(const unsigned char* bytes, int count, int waitMs);
    void PurgeDevice();
    int DriverPending();
    bool ApplyBaudRate();

    std::string name_;
    int baud_ = 0;
    bool open_ = false;
    ReceiveBuffer received_;
    std::unique_ptr<Device, DeviceDeleter> device_;
    std::unique_ptr<TrafficLog> log_;
};

}  // namespace zentrik
