// The platform-independent half of SerialPort: parameters, state and the
// traffic log. The device itself lives in serial_port_<platform>.cpp.
#include "comm/serial_port.h"

#include "comm/decimal_text.h"
#include "comm/traffic_log.h"

namespace zentrik {
namespace {

const char kPortLabel[] = "ComPort:";
const char kOpenedSuffix[] = " Is Opened!";
const char kClosedSuffix[] = " Is Closed!";
const char kInLabel[] = "  Data[in]:";
const char kOutLabel[] = "  Data[out]:";

}  // namespace

bool SerialPort::Start(const ParameterMap& parameters) {
    std::string logPath = TrafficLogPathForToday();
    log_.reset(new TrafficLog(logPath.empty() ? nullptr : logPath.c_str()));
    mode_ = GetParameter(parameters, "mode");
    name_ = GetParameter(parameters, "name");
    baud_ = LeadingDecimal(GetParameter(parameters, "baud"));
    if (!Open()) {
        return false;
    }
    LogOpened();
    return true;
}

std::string SerialPort::NameAndBaud() const {
    return name_ + ":" + std::to_string(baud_);
}

void SerialPort::LogOpened() {
    log_->logText(NameAndBaud().c_str(), kPortLabel, kOpenedSuffix);
}

void SerialPort::LogClosed() {
    log_->logText(NameAndBaud().c_str(), kPortLabel, kClosedSuffix);
}

void SerialPort::Close() {
    if (!open_) {
        return;
    }
    CloseDevice();
    open_ = false;
    LogClosed();
}

bool SerialPort::Read(unsigned char* buffer, int count, int timeoutMs) {
    if (!open_ || count < 0 || (buffer == nullptr && count > 0)) {
        return false;
    }
    if (count > 0 && !ReceiveExactly(buffer, count, timeoutMs)) {
        return false;
    }
    log_->logBytes(buffer, count, kInLabel, "");
    return true;
}

bool SerialPort::Write(const unsigned char* buffer, int count, int timeoutMs) {
    if (!open_ || count < 0 || (buffer == nullptr && count > 0)) {
        return false;
    }
    if (count > 0 && !SendAll(buffer, count, timeoutMs)) {
        return false;
    }
    log_->logBytes(buffer, count, kOutLabel, "");
    return true;
}

void SerialPort::ClearInput() {
    if (open_) {
        PurgeDevice();
    }
}

int SerialPort::PendingInput() {
    return 0;
}

bool SerialPort::IsOpen() {
    return open_;
}

bool SerialPort::Reopen() {
    Close();
    if (!Open()) {
        return false;
    }
    LogOpened();
    return true;
}

Port* SerialPort::TakeConnection(const ParameterMap&, int) {
    return nullptr;
}

int SerialPort::SetBaudRate(int rate) {
    // Stored first, so that later log lines show the rate asked for.
    baud_ = rate;
    if (!open_) {
        return -1;
    }
    if (!ApplyBaudRate()) {
        // A line at an unknown speed is of no use; the caller reopens it.
        CloseDevice();
        open_ = false;
        return -1;
    }
    return 1;
}

}  // namespace zentrik
