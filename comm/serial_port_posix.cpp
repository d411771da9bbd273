// SerialPort on Linux: a tty device opened non-blocking, waited on with poll().
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "comm/runtime.h"
#include "comm/serial_device_path.h"
#include "comm/serial_port.h"
#include "comm/traffic_log.h"

namespace zentrik {
namespace {

// The classic speed code for a rate in the standard table, which every tool
// understands; BOTHER (the rate given as a number) for any other rate.
tcflag_t SpeedCode(int rate) {
    static const struct {
        int rate;
        tcflag_t code;
    } kTable[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& entry : kTable) {
        if (entry.rate == rate) {
            return entry.code;
        }
    }
    return BOTHER;
}

// Raw 8N1 at any rate: no echo, no line editing, no character translation,
// no flow control, modem lines ignored.
void MakeRawLine(termios2& line, int rate) {
    line.c_iflag = 0;
    line.c_oflag = 0;
    line.c_lflag = 0;
    line.c_cflag = CS8 | CREAD | CLOCAL | SpeedCode(rate);  // input speed follows output speed
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    line.c_ispeed = static_cast<speed_t>(rate);
    line.c_ospeed = static_cast<speed_t>(rate);
}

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
