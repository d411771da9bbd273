#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/tcp_listener.h"

namespace zentrik {
namespace testing {

struct TcpListener::Sockets {
    int listener = -1;
    int client = -1;
    int port = 0;
};

namespace {

// Resetting fd to -1 makes a second close do nothing, as when the destructor runs after
// ResetClient.
void CloseSocket(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

int ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

}  // namespace

TcpListener::TcpListener(int receiveBuffer) : sockets_(new Sockets) {
    // SOCK_CLOEXEC keeps the socket out of programs the test starts.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && receiveBuffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname below reads the choice back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Any failing step closes fd, leaving ok() false and Port() 0.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        CloseSocket(fd);
        return;
    }
    sockets_->listener = fd;
    sockets_->port = ntohs(address.sin_port);
}

TcpListener::~TcpListener() {
    CloseClient();
    CloseListener();
}

bool TcpListener::ok() const {
    return sockets_->listener >= 0;
}

int TcpListener::Port() const {
    return sockets_->port;
}

bool TcpListener::Accept(int timeoutMs) {
    // The old client is dropped even when no new one arrives.
    CloseClient();
    pollfd ready{sockets_->listener, POLLIN, 0};
    // poll gives 0 on time-out and -1 on error; a negative timeoutMs waits without limit.
    if (sockets_->listener < 0 || ::poll(&ready, 1, timeoutMs) <= 0) {
        return false;
    }
    sockets_->client = ::accept4(sockets_->listener, nullptr, nullptr, SOCK_CLOEXEC);
    return sockets_->client >= 0;
}

bool TcpListener::Send(const std::string& bytes) {
    size_t done = 0;
    while (sockets_->client >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE.
        ssize_t put =
            ::send(sockets_->client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put <= 0 && errno != EINTR) {
            return false;
        }
        done += put > 0 ? static_cast<size_t>(put) : 0;
    }
    return done == bytes.size();
}

std::string TcpListener::Receive(size_t count, int timeoutMs) {
    std::string got;
    auto start = std::chrono::steady_clock::now();
    while (sockets_->client >= 0 && got.size() < count) {
        // The deadline is fixed at start: with timeoutMs 500 and 320 ms gone, poll waits 180.
        int left = timeoutMs - ElapsedMs(start);
        pollfd ready{sockets_->client, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, left) <= 0) {
            break;
        }
        char block[65536];
        // want never passes count: count 10 with 4 already got asks for 6.
        size_t want = count - got.size() < sizeof block ? count - got.size() : sizeof block;
        ssize_t n = ::recv(sockets_->client, block, want, 0);
        // 0 means the peer closed, below 0 an error; both end the loop with what came so far.
        if (n <= 0) {
            break;
        }
        got.append(block, static_cast<size_t>(n));
    }
    return got;
}

void TcpListener::CloseClient() {
    CloseSocket(sockets_->client);
}

void TcpListener::ResetClient() {
    // Linger on with zero time makes close send RST and discard unsent data.
    linger abort{1, 0};
    if (sockets_->client >= 0) {
        ::setsockopt(sockets_->client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    CloseClient();
}

void TcpListener::CloseListener() {
    CloseSocket(sockets_->listener);
}

}  // namespace testing
}  // namespace zentrik
