// SerialPort on Linux: a tty device opened non-blocking, waited on with poll().
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "comm/raw_line_posix.h"
#include "comm/serial_device_path.h"
#include "comm/serial_port.h"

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

OpenFailure FailureOfOpen(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return OpenFailure::kNotFound;
        case EBUSY:
            return OpenFailure::kBusy;
        case EISDIR:
            return OpenFailure::kLineRefused;
        default:
            return OpenFailure::kSystemRefused;
    }
}

// USB-serial drivers that know the flag (FTDI's among them) hand over each
// reply at once instead of holding it up to their latency timer (16 ms),
// which at one exchange per record would rule an update's time. A pty and
// most other drivers refuse the request; the port works as before then.
// Returns whether the flag was set here, to be cleared again on close.
bool AskLowLatency(int fd) {
    serial_struct serial;
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY) != 0) {
        return false;
    }
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

void DropLowLatency(int fd) {
    serial_struct serial;
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags &= ~ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &serial);
    }
}

}  // namespace

struct SerialPort::Device {
    int fd = -1;
    bool lowLatencySet = false;  // the driver's setting before was off
};

void SerialPort::DeviceDeleter::operator()(Device* device) const {
    delete device;
}

bool SerialPort::DevicePathFor(const std::string& name, std::string& path) {
    return PlainDevicePath(name, path);
}

OpenFailure SerialPort::OpenDevice(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return FailureOfOpen(errno);
    }
    // The lock keeps out a second opener even where TIOCEXCL does not (root).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return OpenFailure::kBusy;
    }
    termios2 line;
    if (::ioctl(fd, TCGETS2, &line) != 0) {
        ::close(fd);
        return OpenFailure::kLineRefused;
    }
    MakeRawLine(line, baud_);
    if (::ioctl(fd, TCSETS2, &line) != 0) {
        ::close(fd);
        return OpenFailure::kLineRefused;
    }
    ::ioctl(fd, TIOCEXCL);
    // Ptys have no modem lines; that is not an error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    device_.reset(new Device);
    device_->fd = fd;
    device_->lowLatencySet = AskLowLatency(fd);
    return OpenFailure::kNone;
}

void SerialPort::CloseDevice() {
    if (device_->lowLatencySet) {
        DropLowLatency(device_->fd);
    }
    ::ioctl(device_->fd, TIOCNXCL);
    ::close(device_->fd);
    device_->fd = -1;
    received_.Clear();
}

bool SerialPort::Fill(int waitMs) {
    pollfd ready{device_->fd, POLLIN, 0};
    int result = ::poll(&ready, 1, waitMs);
    if (result < 0) {
        return errno == EINTR;  // the caller works out the time left again
    }
    if (result == 0) {
        return true;
    }
    ssize_t got = ::read(device_->fd, received_.Space(), ReceiveBuffer::kCapacity);
    if (got > 0) {
        received_.Filled(static_cast<int>(got));
        return true;
    }
    // Nothing to read after a wake-up means the line has hung up.
    return got < 0 && (errno == EAGAIN || errno == EINTR);
}

int SerialPort::SendSome(const unsigned char* bytes, int count, int waitMs) {
    ssize_t sent = ::write(device_->fd, bytes, static_cast<size_t>(count));
    if (sent > 0) {
        return static_cast<int>(sent);
    }
    if (sent < 0 && errno != EAGAIN && errno != EINTR) {
        return -1;
    }
    pollfd ready{device_->fd, POLLOUT, 0};
    return ::poll(&ready, 1, waitMs) >= 0 || errno == EINTR ? 0 : -1;
}

void SerialPort::PurgeDevice() {
    ::ioctl(device_->fd, TCFLSH, TCIOFLUSH);
}

int SerialPort::DriverPending() {
    int count = 0;
    return ::ioctl(device_->fd, FIONREAD, &count) == 0 ? count : 0;
}

bool SerialPort::ApplyBaudRate() {
    return SetLineSpeed(device_->fd, baud_);
}

}  // namespace zentrik
