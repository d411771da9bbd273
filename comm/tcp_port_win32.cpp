// TcpPort on Windows: Winsock 2.2; the I/O thread sleeps until the socket's
// event or the wake-up event is signalled. Both events reset themselves when
// a wait returns them, and the socket's network events are not listed: the
// thread just tries to receive (and to send, when it has bytes), which costs
// less than asking what happened (under Wine each of those is a trip through
// the Wine server).
#include <winsock2.h>

#include "comm/tcp_port.h"

namespace zentrik {

struct TcpPort::Socket {
    bool winsockStarted = false;
    SOCKET socket = INVALID_SOCKET;
    HANDLE socketEvent = nullptr;
    HANDLE wakeEvent = nullptr;

    // Releases what Connect made, then the Winsock start-up itself.
    ~Socket() {
        if (socket != INVALID_SOCKET) {
            ::closesocket(socket);
        }
        for (HANDLE event : {socketEvent, wakeEvent}) {
            if (event != nullptr) {
                ::CloseHandle(event);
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
    // From here on the socket is non-blocking and signals socketEvent. Input
    // and the end of the stream are signalled again after every receive that
    // leaves some; room for output after every send that found none.
    socket.socketEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    socket.wakeEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (socket.socketEvent == nullptr || socket.wakeEvent == nullptr ||
        ::WSAEventSelect(socket.socket, socket.socketEvent, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        return OpenFailure::kSystemRefused;
    }
    return OpenFailure::kNone;
}

void TcpPort::WakeIoThread() {
    ::SetEvent(socket_->wakeEvent);
}

TcpPort::IoEvents TcpPort::AwaitIo(bool watchInput, bool sending, int waitMs) {
    Socket& socket = *socket_;
    // The socket's event belongs to whoever has the input: the caller waits
    // on it while the input is the caller's (the I/O thread is then never
    // sending).
    HANDLE handles[2] = {socket.wakeEvent, socket.socketEvent};
    const DWORD count = watchInput || sending ? 2 : 1;
    const DWORD woken = ::WaitForMultipleObjects(
        count, handles, FALSE, waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs));
    IoEvents events;
    events.failed = woken == WAIT_FAILED;
    events.readable = woken == WAIT_OBJECT_0 + 1;
    events.woken = woken == WAIT_OBJECT_0;
    return events;
}

bool TcpPort::AwaitInput(int waitMs) {
    return ::WaitForSingleObject(socket_->socketEvent, static_cast<DWORD>(waitMs)) == WAIT_OBJECT_0;
}

int TcpPort::InputWaiting() {
    u_long count = 0;
    return ::ioctlsocket(socket_->socket, FIONREAD, &count) == 0 ? static_cast<int>(count) : 0;
}

int TcpPort::ReceiveSome(uint8_t* into, int capacity) {
    int got = ::recv(socket_->socket, reinterpret_cast<char*>(into), capacity, 0);
    if (got > 0) {
        return got;
    }
    return got == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

int TcpPort::SendSome(const uint8_t* bytes, int count) {
    int put = ::send(socket_->socket, reinterpret_cast<const char*>(bytes), count, 0);
    if (put > 0) {
        return put;
    }
    return put == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

}  // namespace zentrik
