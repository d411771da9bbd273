// TcpPort on Windows: Winsock 2.2; the I/O thread sleeps in
// WSAWaitForMultipleEvents until the socket or the wake-up event is signalled.
#include <winsock2.h>

#include <atomic>

#include "comm/runtime.h"
#include "comm/tcp_port.h"
#include "comm/tcp_queues.h"

namespace zentrik {
namespace {

constexpr int kBlock = 2048;
// Output the peer has not taken for this long ends the I/O thread.
constexpr int kSendStallMs = 5000;

}  // namespace

struct TcpPort::State {
    SOCKET socket = INVALID_SOCKET;
    WSAEVENT socketEvent = WSA_INVALID_EVENT;
    WSAEVENT wakeEvent = WSA_INVALID_EVENT;
    std::atomic<bool> ioStop{false};
    std::unique_ptr<Thread> ioThread;

    // Releases what an open made, then the Winsock start-up itself.
    void CloseAll() {
        if (socket != INVALID_SOCKET) {
            ::closesocket(socket);
            socket = INVALID_SOCKET;
        }
        for (WSAEVENT* event : {&socketEvent, &wakeEvent}) {
            if (*event != WSA_INVALID_EVENT) {
                ::WSACloseEvent(*event);
                *event = WSA_INVALID_EVENT;
            }
        }
        ::WSACleanup();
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
    remote.sin_port = ::htons(static_cast<u_short>(remotePort_));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ::htonl(INADDR_ANY);
    local.sin_port = ::htons(0);

    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return false;  // nothing to clean up
    }
    State& state = *state_;
    if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
        state.CloseAll();
        return false;
    }
    state.socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (state.socket == INVALID_SOCKET ||
        ::bind(state.socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(state.socket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        state.CloseAll();
        return false;
    }
    // From here on the socket is non-blocking and signals socketEvent.
    state.socketEvent = ::WSACreateEvent();
    state.wakeEvent = ::WSACreateEvent();
    if (state.socketEvent == WSA_INVALID_EVENT || state.wakeEvent == WSA_INVALID_EVENT ||
        ::WSAEventSelect(state.socket, state.socketEvent, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        state.CloseAll();
        return false;
    }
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
    if (state_->wakeEvent != WSA_INVALID_EVENT) {
        ::WSASetEvent(state_->wakeEvent);
    }
}

void TcpPort::IoLoop(void* port) {
    TcpPort& self = *static_cast<TcpPort*>(port);
    State& state = *self.state_;
    char incoming[kBlock];
    uint8_t outgoing[kBlock];
    int sent = 0;
    int taken = 0;
    bool receiving = true;
    bool writable = true;
    uint32_t lastProgress = 0;

    while (!state.ioStop) {
        if (sent == taken) {
            sent = 0;
            taken = self.queues_->TakeOutgoing(outgoing, kBlock);
            lastProgress = TickCountMs();
        }
        const bool sending = sent < taken;
        DWORD waitMs = WSA_INFINITE;
        if (sending) {
            int32_t left = TimeLeftMs(lastProgress, kSendStallMs, TickCountMs());
            waitMs = writable || left <= 0 ? 0 : static_cast<DWORD>(left);
        }
        WSAEVENT events[2] = {state.wakeEvent, state.socketEvent};
        DWORD woken = ::WSAWaitForMultipleEvents(2, events, FALSE, waitMs, FALSE);
        if (woken == WSA_WAIT_FAILED) {
            return;
        }
        if (woken == WSA_WAIT_TIMEOUT && sending && !writable) {
            return;  // the peer has taken nothing for too long
        }
        ::WSAResetEvent(state.wakeEvent);
        WSANETWORKEVENTS happened{};
        if (::WSAEnumNetworkEvents(state.socket, state.socketEvent, &happened) != 0) {
            return;
        }
        if ((happened.lNetworkEvents & FD_WRITE) != 0) {
            writable = true;
        }
        if (receiving && (happened.lNetworkEvents & (FD_READ | FD_CLOSE)) != 0) {
            for (;;) {
                int got = ::recv(state.socket, incoming, sizeof incoming, 0);
                if (got > 0) {
                    self.queues_->Deliver(reinterpret_cast<uint8_t*>(incoming), got);
                    continue;
                }
                if (got == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK) {
                    // End of stream: reads time out from now on, and the
                    // socket no longer reports it.
                    receiving = false;
                    ::WSAEventSelect(state.socket, state.socketEvent, FD_WRITE);
                }
                break;
            }
        }
        if (sending && writable) {
            int put = ::send(state.socket, reinterpret_cast<const char*>(outgoing + sent),
                             taken - sent, 0);
            if (put > 0) {
                sent += put;
                lastProgress = TickCountMs();
            } else if (put == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
                writable = false;  // FD_WRITE tells when there is room again
            } else {
                return;  // a broken link: later writes time out
            }
        }
    }
}

}  // namespace zentrik
