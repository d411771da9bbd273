// SerialPort on Linux: a tty device opened non-blocking, waited on with poll().
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "comm/raw_line_posix.h"
#include "comm/runtime.h"
#include "comm/serial_device_path.h"
#include "comm/serial_port.h"
#include "comm/traffic_log.h"

namespace zentrik {
namespace {

bool SetLineSpeed(int fd, int rate) {
    termios2 line;
    if (::ioctl(fd, TCGETS2, &line) != 0) {
        return false;
    }
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= SpeedCode(rate);
    line.c_ispeed = static_cast<speed_t>(rate);
    line.c_ospeed = static_cast<speed_t>(rate);
    return ::ioctl(fd, TCSETS2, &line) == 0;
}

void CloseTty(int fd) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

}  // namespace

struct SerialPort::Device {
    int fd = -1;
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

    // Waits up to waitMs for input and takes what has arrived into the empty
    // receive buffer. False when the device fails or has hung up.
    bool Fill(int waitMs) {
        pollfd ready{fd, POLLIN, 0};
        int result = ::poll(&ready, 1, waitMs);
        if (result < 0) {
            return errno == EINTR;  // the caller works out the time left again
        }
        if (result == 0) {
            return true;
        }
        ssize_t got = ::read(fd, received, sizeof received);
        if (got > 0) {
            head = 0;
            tail = static_cast<int>(got);
            return true;
        }
        return got < 0 && (errno == EAGAIN || errno == EINTR);
    }

    // Waits up to waitMs until the device takes output.
    bool AwaitWritable(int waitMs) {
        pollfd ready{fd, POLLOUT, 0};
        return ::poll(&ready, 1, waitMs) >= 0 || errno == EINTR;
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
    // Rate 0 would hang up the line (B0), and negative rates mean nothing.
    if (!PlainDevicePath(name_, path) || baud_ <= 0) {
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The lock keeps out a second opener even where TIOCEXCL does not (root).
    termios2 line;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TCGETS2, &line) != 0) {
        ::close(fd);
        return false;
    }
    MakeRawLine(line, baud_);
    if (::ioctl(fd, TCSETS2, &line) != 0) {
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    // Ptys have no modem lines; that is not an error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    device_->fd = fd;
    device_->head = device_->tail = 0;
    open_ = true;
    return true;
}

void SerialPort::CloseDevice() {
    CloseTty(device_->fd);
    device_->fd = -1;
    device_->head = device_->tail = 0;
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
        if (!device_->Fill(left > 0 ? left : 0)) {
            return false;
        }
    }
}

bool SerialPort::SendAll(const unsigned char* buffer, int count, int timeoutMs) {
    const uint32_t start = TickCountMs();
    int done = 0;
    for (;;) {
        ssize_t sent = ::write(device_->fd, buffer + done, static_cast<size_t>(count - done));
        if (sent > 0) {
            done += static_cast<int>(sent);
            if (done == count) {
                return true;
            }
        } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        if (left <= 0 || !device_->AwaitWritable(left)) {
            return false;
        }
    }
}

void SerialPort::PurgeDevice() {
    ::ioctl(device_->fd, TCFLSH, TCIOFLUSH);
    device_->head = device_->tail = 0;
}

bool SerialPort::ApplyBaudRate() {
    return baud_ > 0 && SetLineSpeed(device_->fd, baud_);
}

}  // namespace zentrik
