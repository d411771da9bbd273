// SerialPort on Windows: a COM device opened for overlapped I/O. On a silent
// line a read request for one byte sleeps in the driver until a byte comes or
// the time is up, so waiting costs no processor time.
#include <windows.h>

#include <mutex>
#include <set>
#include <string>

#include "comm/serial_device_path.h"
#include "comm/serial_port.h"

namespace zentrik {
namespace {

constexpr DWORD kDriverQueue = 65536;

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

// How a read request ends: at once with whatever the driver holds, or only
// when at least the requested bytes have come (cancelled at the deadline).
// Writes have no driver time-out either way.
COMMTIMEOUTS TimeOuts(bool immediate) {
    COMMTIMEOUTS timeOuts{};
    timeOuts.ReadIntervalTimeout = immediate ? MAXDWORD : 0;
    return timeOuts;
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
    HANDLE event = nullptr;      // manual reset, shared by every request
    bool immediateReads = true;  // the read time-outs the driver has now
    std::string path;            // claimed in TheOpenDevices while open

    ~Device() {
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
        if (event != nullptr) {
            ::CloseHandle(event);
        }
        if (!path.empty()) {
            TheOpenDevices().Release(path);
        }
    }

    // One overlapped request; the bytes it moved, or -1 on failure. A request
    // still running after waitMs is cancelled, and its end awaited, so that
    // the driver is done with the OVERLAPPED before it goes out of scope.
    long Transfer(bool reading, void* data, DWORD size, DWORD waitMs) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event;
        DWORD moved = 0;
        BOOL done = reading ? ::ReadFile(handle, data, size, &moved, &overlapped)
                            : ::WriteFile(handle, data, size, &moved, &overlapped);
        if (done) {
            return static_cast<long>(moved);
        }
        if (::GetLastError() != ERROR_IO_PENDING) {
            return -1;
        }
        DWORD waited = ::WaitForSingleObject(event, waitMs);
        if (waited != WAIT_OBJECT_0) {
            ::CancelIo(handle);
        }
        if (!::GetOverlappedResult(handle, &overlapped, &moved, TRUE) &&
            ::GetLastError() != ERROR_OPERATION_ABORTED) {
            return -1;
        }
        if (waited != WAIT_OBJECT_0 && waited != WAIT_TIMEOUT) {
            return -1;
        }
        return static_cast<long>(moved);
    }

    bool SetReadMode(bool immediate) {
        if (immediate != immediateReads) {
            COMMTIMEOUTS timeOuts = TimeOuts(immediate);
            if (!::SetCommTimeouts(handle, &timeOuts)) {
                return false;
            }
            immediateReads = immediate;
        }
        return true;
    }

    // Bytes the driver holds, or -1 when the device fails.
    long DriverQueue() {
        DWORD errors = 0;
        COMSTAT status{};
        return ::ClearCommError(handle, &errors, &status) ? static_cast<long>(status.cbInQue) : -1;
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
                                   OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device->handle == INVALID_HANDLE_VALUE) {
        return FailureOfCreate(::GetLastError());
    }
    COMMTIMEOUTS timeOuts = TimeOuts(true);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::SetupComm(device->handle, kDriverQueue, kDriverQueue) ||
        !::SetCommTimeouts(device->handle, &timeOuts) || !::GetCommState(device->handle, &dcb)) {
        return OpenFailure::kLineRefused;
    }
    FillLineSettings(dcb, static_cast<DWORD>(baud_));
    if (!::SetCommState(device->handle, &dcb)) {
        return OpenFailure::kLineRefused;
    }
    device->event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (device->event == nullptr) {
        return OpenFailure::kSystemRefused;
    }
    device_ = std::move(device);
    return OpenFailure::kNone;
}

void SerialPort::CloseDevice() {
    device_.reset();
    received_.Clear();
}

// Bytes already in the driver come in one block; on a silent line a one-byte
// request sleeps until the first byte comes.
bool SerialPort::Fill(int waitMs) {
    Device& device = *device_;
    const long queued = device.DriverQueue();
    if (queued < 0) {
        return false;
    }
    const bool immediate = queued > 0 || waitMs == 0;
    if (!device.SetReadMode(immediate)) {
        return false;
    }
    long got = device.Transfer(true, received_.Space(), immediate ? ReceiveBuffer::kCapacity : 1,
                               static_cast<DWORD>(waitMs));
    if (got < 0) {
        return false;
    }
    received_.Filled(static_cast<int>(got));
    return true;
}

int SerialPort::SendSome(const unsigned char* bytes, int count, int waitMs) {
    return static_cast<int>(device_->Transfer(false, const_cast<unsigned char*>(bytes),
                                              static_cast<DWORD>(count),
                                              static_cast<DWORD>(waitMs)));
}

void SerialPort::PurgeDevice() {
    ::PurgeComm(device_->handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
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
