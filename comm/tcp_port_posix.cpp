// TcpPort on Linux: BSD sockets; the I/O thread sleeps in poll() until the
// socket or the wake-up counter has something for it.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "comm/tcp_port.h"

namespace zentrik {
namespace {

// True for errors meaning "nothing now", not a broken stream: a signal, or a non-blocking call
// that would have to wait.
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
    // The interrupted connect has finished once the socket is writable; SO_ERROR then holds 0 on
    // success or the connect's error.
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
    int wake = -1;  // an eventfd: one write wakes, one read resets

    ~Socket() {
        // Either descriptor may still be -1 if Connect stopped part way, so only opened ones are
        // closed.
        for (int handle : {fd, wake}) {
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
    // INADDR_ANY and port 0 let the system pick the local address and port.
    local.sin_port = htons(0);

    // Owned before anything can fail, so descriptors opened by a failed Connect are closed by
    // Socket's destructor.
    socket_.reset(new Socket);
    Socket& socket = *socket_;
    socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Non-blocking, so neither the wake-up write nor the reset read can block its thread.
    socket.wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (socket.fd < 0 || socket.wake < 0) {
        return OpenFailure::kSystemRefused;
    }
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return OpenFailure::kSystemRefused;
    }
    if (!ConnectSocket(socket.fd, remote)) {
        // Any connect failure, whether refused, unreachable or failing after an interrupt, is
        // reported as kNotFound.
        return OpenFailure::kNotFound;
    }
    return OpenFailure::kNone;
}

void TcpPort::WakeIoThread() {
    const uint64_t one = 1;
    // A counter at its limit already wakes the thread.
    (void)!::write(socket_->wake, &one, sizeof one);
}

TcpPort::IoEvents TcpPort::AwaitIo(bool watchInput, bool sending, int waitMs) {
    Socket& socket = *socket_;
    pollfd ready[2] = {
        {socket.wake, POLLIN, 0},
        {socket.fd, static_cast<short>((watchInput ? POLLIN : 0) | (sending ? POLLOUT : 0)), 0}};
    if (ready[1].events == 0) {
        ready[1].fd = -1;  // a closed stream would report a hang-up for ever
    }
    IoEvents events;
    // An interrupted poll returns with every flag false; any other error marks the wait failed.
    if (::poll(ready, 2, waitMs) < 0) {
        events.failed = errno != EINTR;
        return events;
    }
    // One read resets the counter to 0, however many WakeIoThread calls added to it.
    events.woken = ready[0].revents != 0;
    if (events.woken) {
        uint64_t count = 0;
        (void)!::read(socket.wake, &count, sizeof count);
    }
    // Hang-up and error count as readable, so the next ReceiveSome collects the end of stream as
    // -1.
    events.readable = (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return events;
}

bool TcpPort::AwaitInput(int waitMs) {
    pollfd ready{socket_->fd, POLLIN, 0};
    // False on timeout, interrupt or poll error alike; poll reports a hang-up even though it was
    // not asked for, so a closed stream returns true.
    return ::poll(&ready, 1, waitMs) > 0;
}

int TcpPort::InputWaiting() {
    int count = 0;
    // A failed ioctl is reported as 0 bytes waiting.
    return ::ioctl(socket_->fd, FIONREAD, &count) == 0 ? count : 0;
}

int TcpPort::ReceiveSome(uint8_t* into, int capacity) {
    // MSG_DONTWAIT makes this one receive non-blocking while the descriptor stays blocking, as
    // ConnectSocket needs.
    ssize_t got = ::recv(socket_->fd, into, static_cast<size_t>(capacity), MSG_DONTWAIT);
    if (got > 0) {
        return static_cast<int>(got);
    }
    // recv returns 0 when the peer closes the connection in order, and that is reported as -1, the
    // same as a hard error.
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
