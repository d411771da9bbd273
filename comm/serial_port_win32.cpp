// SerialPort on Windows: a COM device opened for overlapped I/O. On a silent
// line a read request for one byte sleeps in the driver until a byte comes or
// the time is up, so waiting costs no processor time.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "comm/runtime.h"
#include "comm/serial_device_path.h"
#include "comm/serial_port.h"
#include "comm/traffic_log.h"

namespace zentrik {
namespace {

constexpr DWORD kDriverQueue = 65536;

// Raw 8N1 at the given rate: binary, no parity, no flow control of any kind,
// DTR and RTS held off, nothing replaced or dropped.
void FillLineSettings(DCB& dcb, DWORD rate) {
    dcb.BaudRate = rate;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = 0;
    dcb.fTXContinueOnXoff = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fErrorChar = 0;
    dcb.fNull = 0;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = 0;
    dcb.fDummy2 = 0;
    dcb.wReserved = 0;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x17;
    dcb.XoffChar = 0x19;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    dcb.wReserved1 = 0;
}

// How a read request ends: at once with whatever the driver holds, or only
// when at least the requested bytes have come (cancelled at the deadline).
// Writes have no driver time-out either way.
COMMTIMEOUTS TimeOuts(bool immediate) {
    COMMTIMEOUTS timeOuts{};
    timeOuts.ReadIntervalTimeout = immediate ? MAXDWORD : 0;
    return timeOuts;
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
    // Bytes taken from the driver in one block and not yet handed to Read.
    unsigned char received[4096];
    int head = 0;
    int tail = 0;

    int TakeReceived(unsigned char* out, int count) {
        int taken = tail - head < count ? tail - head : count;
        std::memcpy(out, received + head, static_cast<size_t>(taken));
        head += taken;
        return taken;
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

    // Waits up to waitMs for input and takes what has arrived into the empty
    // receive buffer. Bytes already in the driver come in one block; on a
    // silent line a one-byte request sleeps until the first byte comes.
    // False when the device fails.
    bool Fill(DWORD waitMs) {
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(handle, &errors, &status)) {
            return false;
        }
        const bool immediate = status.cbInQue > 0 || waitMs == 0;
        if (!SetReadMode(immediate)) {
            return false;
        }
        long got = Transfer(true, received, immediate ? sizeof received : 1, waitMs);
        if (got < 0) {
            return false;
        }
        head = 0;
        tail = static_cast<int>(got);
        return true;
    }

    void Release() {
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
        }
        if (event != nullptr) {
            ::CloseHandle(event);
            event = nullptr;
        }
        if (!path.empty()) {
            TheOpenDevices().Release(path);
            path.clear();
        }
        head = tail = 0;
    }
};

SerialPort::SerialPort(const ParameterMap& parameters, bool& ok) : device_(new Device) {
    ok = Start(parameters);
}

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Open() {
    open_ = false;
    std::string path;
    // Rate 0 is no line speed; some drivers would take it all the same.
    if (!ComDevicePath(name_, path) || baud_ <= 0) {
        return false;
    }
    Device& device = *device_;
    if (!TheOpenDevices().Claim(path)) {
        return false;
    }
    device.path = path;
    device.handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device.handle == INVALID_HANDLE_VALUE) {
        device.Release();
        return false;
    }
    COMMTIMEOUTS timeOuts = TimeOuts(true);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool ready = ::SetupComm(device.handle, kDriverQueue, kDriverQueue) &&
                 ::SetCommTimeouts(device.handle, &timeOuts) && ::GetCommState(device.handle, &dcb);
    if (ready) {
        FillLineSettings(dcb, static_cast<DWORD>(baud_));
        ready = ::SetCommState(device.handle, &dcb);
    }
    if (ready) {
        device.event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ready = device.event != nullptr;
    }
    if (!ready) {
        device.Release();
        return false;
    }
    device.immediateReads = true;
    device.head = device.tail = 0;
    open_ = true;
    return true;
}

void SerialPort::CloseDevice() {
    device_->Release();
}

bool SerialPort::ReceiveExactly(unsigned char* buffer, int count, int timeoutMs) {
    const uint32_t start = TickCountMs();
    int done = 0;
    // The first pass always looks at the device, even with no time to wait.
    for (bool first = true;; first = false) {
        done += device_->TakeReceived(buffer + done, count - done);
        if (done == count) {
            return true;
        }
        int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        if (left <= 0 && !first) {
            return false;
        }
        if (!device_->Fill(left > 0 ? static_cast<DWORD>(left) : 0)) {
            return false;
        }
    }
}

bool SerialPort::SendAll(const unsigned char* buffer, int count, int timeoutMs) {
    const uint32_t start = TickCountMs();
    int done = 0;
    for (;;) {
        int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        long sent = device_->Transfer(false, const_cast<unsigned char*>(buffer) + done,
                                      static_cast<DWORD>(count - done),
                                      left > 0 ? static_cast<DWORD>(left) : 0);
        if (sent < 0) {
            return false;
        }
        done += static_cast<int>(sent);
        if (done == count) {
            return true;
        }
        if (TimeLeftMs(start, timeoutMs, TickCountMs()) <= 0) {
            return false;
        }
    }
}

void SerialPort::PurgeDevice() {
    ::PurgeComm(device_->handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    device_->head = device_->tail = 0;
}

bool SerialPort::ApplyBaudRate() {
    if (baud_ <= 0) {
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(device_->handle, &dcb)) {
        return false;
    }
    dcb.BaudRate = static_cast<DWORD>(baud_);
    return ::SetCommState(device_->handle, &dcb);
}

}  // namespace zentrik
