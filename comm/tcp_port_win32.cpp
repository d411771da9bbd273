// TcpPort on Windows: Winsock 2.2; the I/O thread sleeps in
// WSAWaitForMultipleEvents until the socket or the wake-up event is signalled.
#include <winsock2.h>

#include "comm/tcp_port.h"

namespace zentrik {

struct TcpPort::Socket {
    bool winsockStarted = false;
    SOCKET socket = INVALID_SOCKET;
    WSAEVENT socketEvent = WSA_INVALID_EVENT;
    WSAEVENT wakeEvent = WSA_INVALID_EVENT;
    // FD_WRITE is signalled once, when room comes back after a full send.
    bool writable = true;

    // Releases what Connect made, then the Winsock start-up itself.
    ~Socket() {
        if (socket != INVALID_SOCKET) {
            ::closesocket(socket);
        }
        for (WSAEVENT event : {socketEvent, wakeEvent}) {
            if (event != WSA_INVALID_EVENT) {
                ::WSACloseEvent(event);
            }
        }
        if (winsockStarted) {
            ::WSACleanup();
        }
    }
};

void TcpPort::SocketDeleter::operator()(Socket* socket) const {
    delete socket;
}

OpenFailure TcpPort::Connect(uint32_t address, uint16_t port) {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = ::htonl(address);
    remote.sin_port = ::htons(port);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ::htonl(INADDR_ANY);
    local.sin_port = ::htons(0);

    socket_.reset(new Socket);
    Socket& socket = *socket_;
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return OpenFailure::kSystemRefused;
    }
    socket.winsockStarted = true;
    if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
        return OpenFailure::kSystemRefused;
    }
    socket.socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket.socket == INVALID_SOCKET ||
        ::bind(socket.socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return OpenFailure::kSystemRefused;
    }
    if (::connect(socket.socket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        return OpenFailure::kNotFound;
    }
    // From here on the socket is non-blocking and signals socketEvent.
    socket.socketEvent = ::WSACreateEvent();
    socket.wakeEvent = ::WSACreateEvent();
    if (socket.socketEvent == WSA_INVALID_EVENT || socket.wakeEvent == WSA_INVALID_EVENT ||
        ::WSAEventSelect(socket.socket, socket.socketEvent, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        return OpenFailure::kSystemRefused;
    }
    return OpenFailure::kNone;
}

void TcpPort::WakeIoThread() {
    ::WSASetEvent(socket_->wakeEvent);
}

TcpPort::IoEvents TcpPort::AwaitIo(bool, bool sending, int waitMs) {
    Socket& socket = *socket_;
    IoEvents events;
    DWORD wait = waitMs < 0 ? WSA_INFINITE : static_cast<DWORD>(waitMs);
    if (sending && socket.writable) {
        wait = 0;  // only collect what has happened; there is room to send
    }
    WSAEVENT handles[2] = {socket.wakeEvent, socket.socketEvent};
    DWORD woken = ::WSAWaitForMultipleEvents(2, handles, FALSE, wait, FALSE);
    if (woken == WSA_WAIT_FAILED) {
        events.failed = true;
        return events;
    }
    events.stalled = woken == WSA_WAIT_TIMEOUT && sending && !socket.writable;
    ::WSAResetEvent(socket.wakeEvent);
    WSANETWORKEVENTS happened{};
    if (::WSAEnumNetworkEvents(socket.socket, socket.socketEvent, &happened) != 0) {
        events.failed = true;
        return events;
    }
    if ((happened.lNetworkEvents & FD_WRITE) != 0) {
        socket.writable = true;
    }
    events.readable = (happened.lNetworkEvents & (FD_READ | FD_CLOSE)) != 0;
    events.writable = socket.writable;
    return events;
}

int TcpPort::ReceiveSome(uint8_t* into, int capacity) {
    int got = ::recv(socket_->socket, reinterpret_cast<char*>(into), capacity, 0);
    if (got > 0) {
        return got;
    }
    if (got == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
        return 0;
    }
    // End of stream: the socket no longer reports it, or it would wake the
    // thread for ever.
    ::WSAEventSelect(socket_->socket, socket_->socketEvent, FD_WRITE);
    return -1;
}

int TcpPort::SendSome(const uint8_t* bytes, int count) {
    int put = ::send(socket_->socket, reinterpret_cast<const char*>(bytes), count, 0);
    if (put > 0) {
        return put;
    }
    if (put == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
        socket_->writable = false;  // FD_WRITE tells when there is room again
        return 0;
    }
    return -1;
}

}  // namespace zentrik
