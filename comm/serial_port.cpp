// The platform-independent half of SerialPort: settings, state, the traffic
// log and the transfer loops. The device itself lives in
// serial_port_<platform>.cpp.
#include "comm/serial_port.h"

#include "comm/runtime.h"
#include "comm/traffic_log.h"

namespace zentrik {
namespace {

const char kPortLabel[] = "ComPort:";
const char kOpenedSuffix[] = " Is Opened!";
const char kClosedSuffix[] = " Is Closed!";
const char kInLabel[] = "  Data[in]:";
const char kOutLabel[] = "  Data[out]:";

bool ValidTransfer(const unsigned char* buffer, int count) {
    return count >= 0 && (buffer != nullptr || count == 0);
}

}  // namespace

SerialPort::SerialPort(const SerialSettings& settings)
    : name_(settings.device), baud_(settings.baudRate) {
    std::string logPath = TrafficLogPathForToday();
    log_.reset(new TrafficLog(logPath.empty() ? nullptr : logPath.c_str()));
}

SerialPort::~SerialPort() {
    Shutdown();
}

OpenResult<SerialPort> SerialPort::Open(const SerialSettings& settings) {
    // Made with its traffic log before anything is tried, as every serial
    // port's is, whether it opens or not (a failed open logs nothing).
    std::unique_ptr<SerialPort> port(new SerialPort(settings));
    // Rate 0 would hang up a Linux line (B0) and is no speed anywhere. A name
    // too long for a device path is refused, not cut: a cut name could open
    // another device.
    std::string path;
    if (settings.baudRate <= 0 || !DevicePathFor(settings.device, path)) {
        return OpenFailure::kBadSettings;
    }
    OpenFailure failure = port->OpenDevice(path);
    if (failure != OpenFailure::kNone) {
        return failure;
    }
    port->open_ = true;
    port->LogOpened();
    return OpenResult<SerialPort>(std::move(port));
}

std::string SerialPort::NameAndBaud() const {
    return name_ + ":" + std::to_string(baud_);
}

void SerialPort::LogOpened() {
    log_->logText(NameAndBaud().c_str(), kPortLabel, kOpenedSuffix);
}

void SerialPort::Shutdown() {
    if (open_) {
        CloseDevice();
        open_ = false;
        log_->logText(NameAndBaud().c_str(), kPortLabel, kClosedSuffix);
    }
}

// Only whole transfers are logged; an empty one too.
bool SerialPort::Read(unsigned char* buffer, int count, int timeoutMs) {
    const bool moved = open_ && ValidTransfer(buffer, count) &&
                       (count == 0 || ReceiveExactly(buffer, count, timeoutMs));
    if (moved) {
        log_->logBytes(buffer, count, kInLabel, "");
    }
    return moved;
}

bool SerialPort::Write(const unsigned char* buffer, int count, int timeoutMs) {
    const bool moved =
        open_ && ValidTransfer(buffer, count) && (count == 0 || SendAll(buffer, count, timeoutMs));
    if (moved) {
        log_->logBytes(buffer, count, kOutLabel, "");
    }
    return moved;
}

bool SerialPort::ReceiveExactly(unsigned char* buffer, int count, int timeoutMs) {
    const uint32_t start = TickCountMs();
    int done = 0;
    // The first pass always looks at the device, even with no time to wait.
    for (bool first = true;; first = false) {
        done += received_.Take(buffer + done, count - done);
        if (done == count) {
            return true;
        }
        int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        if (left <= 0 && !first) {
            return false;
        }
        if (!Fill(left > 0 ? left : 0)) {
            return false;
        }
    }
}

bool SerialPort::SendAll(const unsigned char* buffer, int count, int timeoutMs) {
    const uint32_t start = TickCountMs();
    int done = 0;
    // The first pass always offers the bytes, even with no time to wait.
    for (;;) {
        int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        int sent = SendSome(buffer + done, count - done, left > 0 ? left : 0);
        if (sent < 0) {
            return false;
        }
        done += sent;
        if (done == count) {
            return true;
        }
        if (TimeLeftMs(start, timeoutMs, TickCountMs()) <= 0) {
            return false;
        }
    }
}

void SerialPort::ClearInput() {
    if (open_) {
        PurgeDevice();
        received_.Clear();
    }
}

int SerialPort::PendingInput() {
    return open_ ? received_.Size() + DriverPending() : 0;
}

int SerialPort::SetBaudRate(int rate) {
    // Stored first, so that later log lines show the rate asked for.
    baud_ = rate;
    if (!open_) {
        return -1;
    }
    if (rate <= 0 || !ApplyBaudRate()) {
        CloseDevice();
        open_ = false;
        return -1;
    }
    return 1;
}

}  // namespace zentrik
