// TcpPort on Linux: BSD sockets; the I/O thread sleeps in poll() until the
// socket or the wake-up pipe has something for it.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "comm/runtime.h"
#include "comm/tcp_port.h"
#include "comm/tcp_queues.h"

namespace zentrik {
namespace {

constexpr int kBlock = 2048;
// Output the peer has not taken for this long ends the I/O thread.
constexpr int kSendStallMs = 5000;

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

struct TcpPort::State {
    int socket = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> ioStop{false};
    std::unique_ptr<Thread> ioThread;

    void CloseAll() {
        for (int* fd : {&socket, &wakeRead, &wakeWrite}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }
};

TcpPort::TcpPort(ParameterMap parameters, bool& ok) : state_(new State) {
    Start(parameters);
    open_ = Connect();
    ok = open_;
}

TcpPort::~TcpPort() {
    Close();
}

bool TcpPort::Connect() {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = ::inet_addr(remoteIp_.c_str());
    // An address that does not parse would turn into the broadcast address,
    // and a port outside 1..65535 into some other port.
    if (remote.sin_addr.s_addr == INADDR_NONE || remotePort_ < 1 || remotePort_ > 65535) {
        return false;
    }
    remote.sin_port = htons(static_cast<uint16_t>(remotePort_));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(0);

    State& state = *state_;
    int wake[2];
    state.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state.socket < 0 ||
        ::bind(state.socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        !ConnectSocket(state.socket, remote) || ::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        state.CloseAll();
        return false;
    }
    state.wakeRead = wake[0];
    state.wakeWrite = wake[1];
    // Emptied before the thread starts, so no byte of the new link is lost.
    queues_->ClearReceived();
    state.ioStop = false;
    state.ioThread.reset(new Thread(&TcpPort::IoLoop, this));
    return true;
}

void TcpPort::Disconnect() {
    state_->ioStop = true;
    WakeIoThread();
    state_->ioThread.reset();  // waits for the loop to end
    state_->CloseAll();
}

void TcpPort::WakeIoThread() {
    if (state_->wakeWrite >= 0) {
        char token = 1;
        // A full pipe already wakes the thread.
        (void)!::write(state_->wakeWrite, &token, 1);
    }
}

void TcpPort::IoLoop(void* port) {
    TcpPort& self = *static_cast<TcpPort*>(port);
    State& state = *self.state_;
    uint8_t incoming[kBlock];
    uint8_t outgoing[kBlock];
    int sent = 0;
    int taken = 0;
    bool receiving = true;
    uint32_t lastProgress = 0;

    while (!state.ioStop) {
        if (sent == taken) {
            sent = 0;
            taken = self.queues_->TakeOutgoing(outgoing, kBlock);
            lastProgress = TickCountMs();
        }
        const bool sending = sent < taken;
        pollfd ready[2] = {{state.wakeRead, POLLIN, 0}, {state.socket, 0, 0}};
        ready[1].events = static_cast<short>((receiving ? POLLIN : 0) | (sending ? POLLOUT : 0));
        if (ready[1].events == 0) {
            ready[1].fd = -1;  // a closed stream would report hang-up for ever
        }
        int waitMs = -1;
        if (sending) {
            int32_t left = TimeLeftMs(lastProgress, kSendStallMs, TickCountMs());
            waitMs = left > 0 ? left : 0;
        }
        int result = ::poll(ready, 2, waitMs);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (result == 0 && sending) {
            return;  // the peer has taken nothing for too long
        }
        if (ready[0].revents != 0) {
            char drain[64];
            while (::read(state.wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (receiving && (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ssize_t got = ::recv(state.socket, incoming, sizeof incoming, MSG_DONTWAIT);
            if (got > 0) {
                self.queues_->Deliver(incoming, static_cast<int>(got));
            } else if (got == 0 || !Interrupted()) {
                receiving = false;  // end of stream: reads time out from now on
            }
        }
        if (sending && (ready[1].revents & (POLLOUT | POLLHUP | POLLERR)) != 0) {
            ssize_t put = ::send(state.socket, outgoing + sent, static_cast<size_t>(taken - sent),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
            if (put > 0) {
                sent += static_cast<int>(put);
                lastProgress = TickCountMs();
            } else if (put == 0 || !Interrupted()) {
                return;  // a broken link: later writes time out
            }
        }
    }
}

}  // namespace zentrik
