/*
 * Runs the TCP transport: Start binds a non-blocking loopback listener and hands Serve to a
 * serving thread, which polls the wake descriptor plus either the listener or the one client, and
 * moves bytes between that socket and the shared adapter. Each pass flushes the adapter's output
 * before polling, and asks for POLLOUT only while the pump still holds unsent bytes. TakeClient
 * and CloseClient both clear the pump and reset the adapter's link, so no half command or stale
 * output passes from one client to the next. Stop ends the thread before it closes descriptors.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "comm/runtime.h"
#include "sim/serving_thread.h"
#include "sim/stream_pump.h"
#include "sim/tcp_server.h"

namespace zentrik::sim {

struct TcpServer::Impl {
    std::shared_ptr<SimulatedAdapter> adapter;
    int listener = -1;
    int client = -1;
    int port = 0;
    // true: writes go through send() with MSG_NOSIGNAL, so a peer that has closed gives an error
    // instead of SIGPIPE.
    OutputPump pump{true};
    ServingThread serving;

    void TakeClient();
    void CloseClient();
    void Serve();
};

void TcpServer::Impl::TakeClient() {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    client = fd;
    pump.Clear();
    adapter->ResetLink();
    // A TCP link has no line speed, so each new client gets kAnyRate.
    adapter->SetLineRate(kAnyRate, TickCountMs());
}

void TcpServer::Impl::CloseClient() {
    ::close(client);
    client = -1;
    pump.Clear();
    adapter->ResetLink();
}

void TcpServer::Impl::Serve() {
    uint8_t buffer[4096];
    for (;;) {
        uint32_t now = TickCountMs();
        int timeout = -1;
        if (client >= 0) {
            // capMs -1: the wait ends at the adapter's next event, or waits for input only when
            // none is due.
            timeout = PollTimeout(*adapter, now, -1);
            // A failed write or a fault's drop request closes the client; continue then reruns the
            // pass with no client, so the listener is watched again.
            if (!pump.Flush(*adapter, client, now) || adapter->TakeDropRequest()) {
                CloseClient();
                continue;
            }
        }
        // While a client is served, further ones wait in the backlog.
        pollfd fds[2] = {{serving.WakeFd(), POLLIN, 0}, {listener, POLLIN, 0}};
        if (client >= 0) {
            // The client takes the listener's slot, so a second connection is not accepted until
            // this one closes.
            fds[1] = {client, static_cast<short>(POLLIN | (pump.HasPending() ? POLLOUT : 0)), 0};
        }
        if (::poll(fds, 2, timeout) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any event on the wake descriptor ends Serve.
        if (fds[0].revents != 0) {
            return;
        }
        if (client < 0) {
            if (fds[1].revents & POLLIN) {
                TakeClient();
            }
            continue;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got > 0) {
                adapter->Receive(buffer, static_cast<int>(got), TickCountMs());
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                CloseClient();
            }
        }
    }
}

TcpServer::TcpServer(std::shared_ptr<SimulatedAdapter> adapter) : impl_(new Impl) {
    impl_->adapter = std::move(adapter);
}

TcpServer::~TcpServer() {
    Stop();
}

bool TcpServer::Start(int port, std::string& error) {
    Impl& impl = *impl_;
    if (!impl.serving.CanStart(error)) {
        return false;
    }
    if (port < 0 || port > 65535) {
        error = "the port must be 0 to 65535";
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // One condition checks every step from socket to getsockname, so the message carries errno
    // from whichever step failed and the socket is closed if it was opened.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    impl.listener = fd;
    // getsockname gave the bound address, so this is the port the system picked when port was 0.
    impl.port = ntohs(address.sin_port);
    // The lambda keeps a reference to impl, which impl_ owns; the destructor calls Stop, which
    // ends the thread before impl goes away.
    impl.serving.Start([&impl] { impl.Serve(); });
    return true;
}

void TcpServer::Stop() {
    Impl& impl = *impl_;
    // Client and listener are closed only when the serving thread's Stop returns true; otherwise
    // this returns without touching them.
    if (!impl.serving.Stop()) {
        return;
    }
    if (impl.client >= 0) {
        impl.CloseClient();
    }
    ::close(impl.listener);
    impl.listener = -1;
}

int TcpServer::Port() const {
    return impl_->port;
}

}  // namespace zentrik::sim
