// TcpPort on Linux: BSD sockets; the I/O thread sleeps in poll() until the
// socket or the wake-up pipe has something for it.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "comm/tcp_port.h"

namespace zentrik {
namespace {

bool Interrupted() {
    return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

// A blocking connect that a signal interrupts goes on in the background;
// wait for its outcome.
bool ConnectSocket(int fd, const sockaddr_in& remote) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        return true;
    }
    if (errno != EINTR) {
        return false;
    }
    pollfd ready{fd, POLLOUT, 0};
    while (::poll(&ready, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

struct TcpPort::Socket {
    int fd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;

    ~Socket() {
        for (int handle : {fd, wakeRead, wakeWrite}) {
            if (handle >= 0) {
                ::close(handle);
            }
        }
    }
};

void TcpPort::SocketDeleter::operator()(Socket* socket) const {
    delete socket;
}

OpenFailure TcpPort::Connect(uint32_t address, uint16_t port) {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(address);
    remote.sin_port = htons(port);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(0);

    socket_.reset(new Socket);
    Socket& socket = *socket_;
    int wake[2];
    socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket.fd < 0 || ::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        return OpenFailure::kSystemRefused;
    }
    socket.wakeRead = wake[0];
    socket.wakeWrite = wake[1];
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return OpenFailure::kSystemRefused;
    }
    if (!ConnectSocket(socket.fd, remote)) {
        return OpenFailure::kNotFound;
    }
    return OpenFailure::kNone;
}

void TcpPort::WakeIoThread() {
    char token = 1;
    // A full pipe already wakes the thread.
    (void)!::write(socket_->wakeWrite, &token, 1);
}

TcpPort::IoEvents TcpPort::AwaitIo(bool receiving, bool sending, int waitMs) {
    Socket& socket = *socket_;
    pollfd ready[2] = {{socket.wakeRead, POLLIN, 0}, {socket.fd, 0, 0}};
    ready[1].events = static_cast<short>((receiving ? POLLIN : 0) | (sending ? POLLOUT : 0));
    if (ready[1].events == 0) {
        ready[1].fd = -1;  // a closed stream would report hang-up for ever
    }
    IoEvents events;
    int result = ::poll(ready, 2, waitMs);
    if (result < 0) {
        events.failed = errno != EINTR;
        return events;
    }
    events.stalled = result == 0 && sending;
    if (ready[0].revents != 0) {
        char drain[64];
        while (::read(socket.wakeRead, drain, sizeof drain) > 0) {
        }
    }
    events.readable = (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    events.writable = (ready[1].revents & (POLLOUT | POLLHUP | POLLERR)) != 0;
    return events;
}

int TcpPort::ReceiveSome(uint8_t* into, int capacity) {
    ssize_t got = ::recv(socket_->fd, into, static_cast<size_t>(capacity), MSG_DONTWAIT);
    if (got > 0) {
        return static_cast<int>(got);
    }
    return got < 0 && Interrupted() ? 0 : -1;
}

int TcpPort::SendSome(const uint8_t* bytes, int count) {
    ssize_t put =
        ::send(socket_->fd, bytes, static_cast<size_t>(count), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put > 0) {
        return static_cast<int>(put);
    }
    return put < 0 && Interrupted() ? 0 : -1;
}

}  // namespace zentrik
