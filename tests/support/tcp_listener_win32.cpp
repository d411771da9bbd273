#include <winsock2.h>

#include <chrono>

#include "support/tcp_listener.h"

namespace zentrik {
namespace testing {

struct TcpListener::Sockets {
    // True only after WSAStartup succeeded; the destructor calls WSACleanup just then.
    bool started = false;
    SOCKET listener = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    int port = 0;
};

namespace {

// Resetting to INVALID_SOCKET makes a repeated close, as in the destructor after ResetClient, do
// nothing.
void CloseSocket(SOCKET& socket) {
    if (socket != INVALID_SOCKET) {
        ::closesocket(socket);
        socket = INVALID_SOCKET;
    }
}

int ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

// select() on one socket; true when it is ready within timeoutMs.
bool AwaitReadable(SOCKET socket, int timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Milliseconds split into seconds and microseconds: 1500 gives {1, 500000}.
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores select's first argument; above 0 means the socket is in the ready set.
    return ::select(0, &readable, nullptr, nullptr, &wait) > 0;
}

}  // namespace

TcpListener::TcpListener(int receiveBuffer) : sockets_(new Sockets) {
    WSADATA data;
    // A failed start leaves listener invalid, so ok() is false and Port() 0.
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return;
    }
    sockets_->started = true;
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener != INVALID_SOCKET && receiveBuffer > 0) {
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                     sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below reads it back.
    address.sin_port = 0;
    int length = sizeof address;
    // Any failing step closes the socket and leaves the listener unset.
    if (listener == INVALID_SOCKET ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        CloseSocket(listener);
        return;
    }
    sockets_->listener = listener;
    sockets_->port = ntohs(address.sin_port);
}

// Sockets close before WSACleanup, which must come last.
TcpListener::~TcpListener() {
    CloseClient();
    CloseListener();
    if (sockets_->started) {
        ::WSACleanup();
    }
}

bool TcpListener::ok() const {
    return sockets_->listener != INVALID_SOCKET;
}

int TcpListener::Port() const {
    return sockets_->port;
}

bool TcpListener::Accept(int timeoutMs) {
    // The previous client is dropped even if no new one arrives.
    CloseClient();
    if (sockets_->listener == INVALID_SOCKET || !AwaitReadable(sockets_->listener, timeoutMs)) {
        return false;
    }
    sockets_->client = ::accept(sockets_->listener, nullptr, nullptr);
    return sockets_->client != INVALID_SOCKET;
}

bool TcpListener::Send(const std::string& bytes) {
    size_t done = 0;
    while (sockets_->client != INVALID_SOCKET && done < bytes.size()) {
        int put =
            ::send(sockets_->client, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
        // Any send error ends the call; unlike the POSIX side there is no interrupted-call retry.
        if (put <= 0) {
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return done == bytes.size();
}

std::string TcpListener::Receive(size_t count, int timeoutMs) {
    std::string got;
    auto start = std::chrono::steady_clock::now();
    while (sockets_->client != INVALID_SOCKET && got.size() < count) {
        // The deadline is fixed at start: with timeoutMs 500 and 320 ms gone, select waits 180.
        int left = timeoutMs - ElapsedMs(start);
        if (left <= 0 || !AwaitReadable(sockets_->client, left)) {
            break;
        }
        char block[65536];
        // want stays within count: count 10 with 4 already got asks for 6.
        size_t want = count - got.size() < sizeof block ? count - got.size() : sizeof block;
        int n = ::recv(sockets_->client, block, static_cast<int>(want), 0);
        // 0 is an orderly close by the peer, below 0 an error; either returns the partial bytes.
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
    // Linger on with zero time makes closesocket reset the connection instead of closing it in
    // order.
    linger abort{1, 0};
    if (sockets_->client != INVALID_SOCKET) {
        ::setsockopt(sockets_->client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                     sizeof abort);
    }
    CloseClient();
}

void TcpListener::CloseListener() {
    CloseSocket(sockets_->listener);
}

}  // namespace testing
}  // namespace zentrik
