// SerialPort on Windows: a COM device with plain (not overlapped) transfers
// whose wait is the driver's own time-out, set per call. A read of one byte
// sleeps in the driver until a byte comes or the time is up, so waiting costs
// no processor time; what has come with it is then taken in one more read.
// Overlapped requests would do the same through more system calls: under
// Wine each one goes to the Wine server and back several times.
#include <windows.h>

#include <mutex>
#include <set>
#include <string>

#include "comm/serial_device_path.h"
#include "comm/serial_port.h"

namespace zentrik {
namespace {

constexpr DWORD kDriverQueue = 65536;
// Longer waits are read in slices of this length, with a look at the device
// after each silent one: Wine reads a hung-up line as silence (spinning in
// the read until its time-out), and the link must be seen lost well within
// a second.
constexpr int kReadSliceMs = 250;

// Raw 8N1 at the given rate: binary, no parity, no flow control of any kind,
// DTR and RTS held off, nothing replaced or dropped. Every field but the
// length the driver reported is set.
void FillLineSettings(DCB& dcb, DWORD rate) {
    const DWORD length = dcb.DCBlength;
    dcb = DCB{};
    dcb.DCBlength = length;
    dcb.BaudRate = rate;
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x17;
    dcb.XoffChar = 0x19;
}

// Reads with a wait of 0 end at once with what the driver holds; others when
// the requested bytes have come or after waitMs.
void SetReadWait(COMMTIMEOUTS& timeOuts, int waitMs) {
    timeOuts.ReadIntervalTimeout = waitMs > 0 ? 0 : MAXDWORD;
    timeOuts.ReadTotalTimeoutMultiplier = 0;
    timeOuts.ReadTotalTimeoutConstant = waitMs > 0 ? static_cast<DWORD>(waitMs) : 0;
}

// A write time-out of 0 would mean none at all: the shortest is 1 ms.
void SetWriteWait(COMMTIMEOUTS& timeOuts, int waitMs) {
    timeOuts.WriteTotalTimeoutMultiplier = 0;
    timeOuts.WriteTotalTimeoutConstant = waitMs > 0 ? static_cast<DWORD>(waitMs) : 1;
}

bool SameTimeOuts(const COMMTIMEOUTS& a, const COMMTIMEOUTS& b) {
    return a.ReadIntervalTimeout == b.ReadIntervalTimeout &&
           a.ReadTotalTimeoutMultiplier == b.ReadTotalTimeoutMultiplier &&
           a.ReadTotalTimeoutConstant == b.ReadTotalTimeoutConstant &&
           a.WriteTotalTimeoutMultiplier == b.WriteTotalTimeoutMultiplier &&
           a.WriteTotalTimeoutConstant == b.WriteTotalTimeoutConstant;
}

OpenFailure FailureOfCreate(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return OpenFailure::kNotFound;
        // What a COM port held by another program answers.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return OpenFailure::kBusy;
        default:
            return OpenFailure::kSystemRefused;
    }
}

// The devices this process holds open. A second open of one of them fails
// here too, where a driver would let it be shared (Wine's does).
class OpenDevices {
  public:
    bool Claim(const std::string& path) {
        std::lock_guard<std::mutex> hold(lock_);
        return paths_.insert(path).second;
    }
    void Release(const std::string& path) {
        std::lock_guard<std::mutex> hold(lock_);
        paths_.erase(path);
    }

  private:
    std::mutex lock_;
    std::set<std::string> paths_;
};

OpenDevices& TheOpenDevices() {
    static OpenDevices devices;
    return devices;
}

}  // namespace

struct SerialPort::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    COMMTIMEOUTS timeOuts{};  // what the driver has now
    std::string path;         // claimed in TheOpenDevices while open
    // Once the device has failed, it stays lost: every later transfer fails
    // at once instead of waiting a slice to find out again.
    bool lost = false;

    ~Device() {
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
        if (!path.empty()) {
            TheOpenDevices().Release(path);
        }
    }

    // Hands the driver new time-outs only when they differ from its own:
    // the same waits, call after call, cost nothing extra.
    bool UseTimeOuts(const COMMTIMEOUTS& wanted) {
        if (SameTimeOuts(wanted, timeOuts)) {
            return true;
        }
        COMMTIMEOUTS copy = wanted;
        if (!::SetCommTimeouts(handle, &copy)) {
            return false;
        }
        timeOuts = wanted;
        return true;
    }

    // One request; the bytes it moved within the driver's time-out, or -1.
    long Transfer(bool reading, void* data, DWORD size) {
        if (lost) {
            return -1;
        }
        DWORD moved = 0;
        BOOL done = reading ? ::ReadFile(handle, data, size, &moved, nullptr)
                            : ::WriteFile(handle, data, size, &moved, nullptr);
        lost = !done;
        return done ? static_cast<long>(moved) : -1;
    }

    // Bytes the driver holds, or -1 when the device fails.
    long DriverQueue() {
        DWORD errors = 0;
        COMSTAT status{};
        if (lost || !::ClearCommError(handle, &errors, &status)) {
            lost = true;
            return -1;
        }
        return static_cast<long>(status.cbInQue);
    }
};

void SerialPort::DeviceDeleter::operator()(Device* device) const {
    delete device;
}

bool SerialPort::DevicePathFor(const std::string& name, std::string& path) {
    return ComDevicePath(name, path);
}

OpenFailure SerialPort::OpenDevice(const std::string& path) {
    if (!TheOpenDevices().Claim(path)) {
        return OpenFailure::kBusy;
    }
    std::unique_ptr<Device, DeviceDeleter> device(new Device);
    device->path = path;
    device->handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (device->handle == INVALID_HANDLE_VALUE) {
        return FailureOfCreate(::GetLastError());
    }
    // Reads end at once and writes have no time-out until a transfer sets its own.
    COMMTIMEOUTS timeOuts{};
    timeOuts.ReadIntervalTimeout = MAXDWORD;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::SetupComm(device->handle, kDriverQueue, kDriverQueue) ||
        !::SetCommTimeouts(device->handle, &timeOuts) || !::GetCommState(device->handle, &dcb)) {
        return OpenFailure::kLineRefused;
    }
    device->timeOuts = timeOuts;
    FillLineSettings(dcb, static_cast<DWORD>(baud_));
    if (!::SetCommState(device->handle, &dcb)) {
        return OpenFailure::kLineRefused;
    }
    device_ = std::move(device);
    return OpenFailure::kNone;
}

void SerialPort::CloseDevice() {
    device_.reset();
    received_.Clear();
}

// On a silent line a one-byte read sleeps in the driver until the first byte
// comes; the bytes that came with it follow in one more read, which ends at
// once since the driver holds them.
bool SerialPort::Fill(int waitMs) {
    Device& device = *device_;
    if (device.lost) {
        return false;
    }
    COMMTIMEOUTS wanted = device.timeOuts;
    SetReadWait(wanted, waitMs < kReadSliceMs ? waitMs : kReadSliceMs);
    if (!device.UseTimeOuts(wanted)) {
        return false;
    }
    unsigned char* space = received_.Space();
    long got = device.Transfer(true, space, waitMs > 0 ? 1 : ReceiveBuffer::kCapacity);
    if (got <= 0) {
        // After a silent slice the driver must still answer for the device.
        return got == 0 && (waitMs == 0 || device.DriverQueue() >= 0);
    }
    if (waitMs > 0) {
        const long queued = device.DriverQueue();
        if (queued < 0) {
            return false;
        }
        const long room = ReceiveBuffer::kCapacity - 1;
        const long more = queued < room ? queued : room;
        if (more > 0) {
            long followed = device.Transfer(true, space + 1, static_cast<DWORD>(more));
            if (followed < 0) {
                return false;
            }
            got += followed;
        }
    }
    received_.Filled(static_cast<int>(got));
    return true;
}

int SerialPort::SendSome(const unsigned char* bytes, int count, int waitMs) {
    Device& device = *device_;
    COMMTIMEOUTS wanted = device.timeOuts;
    SetWriteWait(wanted, waitMs);
    if (!device.UseTimeOuts(wanted)) {
        return -1;
    }
    return static_cast<int>(
        device.Transfer(false, const_cast<unsigned char*>(bytes), static_cast<DWORD>(count)));
}

// Both queues are emptied. No transfer is ever pending between calls, so
// there is none to abort (under Wine each abort flag costs a flush of its own).
void SerialPort::PurgeDevice() {
    ::PurgeComm(device_->handle, PURGE_TXCLEAR | PURGE_RXCLEAR);
}

int SerialPort::DriverPending() {
    const long queued = device_->DriverQueue();
    return queued > 0 ? static_cast<int>(queued) : 0;
}

bool SerialPort::ApplyBaudRate() {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(device_->handle, &dcb)) {
        return false;
    }
    dcb.BaudRate = static_cast<DWORD>(baud_);
    return ::SetCommState(device_->handle, &dcb);
}

}  // namespace zentrik
