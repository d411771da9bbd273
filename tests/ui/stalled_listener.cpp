#include "stalled_listener.h"

namespace zentrik::testing {
namespace {

// A connect on the loopback completes at once while the queue has room; one
// still pending after this long has been dropped.
constexpr int kQueuedWithinMs = 1000;
// The system's queue holds a few connections beyond the backlog of 1.
constexpr size_t kMostQueued = 16;

enum class Connect { kQueued, kPending, kFailed };

// Starts a connect to port and says how far it got within the bound.
Connect StartConnect(SOCKET client, int port) {
    u_long nonBlocking = 1;
    ioctlsocket(client, FIONBIO, &nonBlocking);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return Connect::kQueued;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) {
        return Connect::kFailed;
    }
    fd_set done;
    FD_ZERO(&done);
    FD_SET(client, &done);
    timeval wait{kQueuedWithinMs / 1000, (kQueuedWithinMs % 1000) * 1000};
    return select(0, nullptr, &done, nullptr, &wait) > 0 ? Connect::kQueued : Connect::kPending;
}

}  // namespace

StalledListener::StalledListener() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return;
    }
    started_ = true;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (listener_ == INVALID_SOCKET ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
    while (!full_ && queued_.size() < kMostQueued) {
        SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (client == INVALID_SOCKET) {
            return;
        }
        queued_.push_back(client);
        const Connect connect = StartConnect(client, port_);
        if (connect == Connect::kFailed) {
            return;
        }
        full_ = connect == Connect::kPending;
    }
}

StalledListener::~StalledListener() {
    Close();
    if (started_) {
        WSACleanup();
    }
}

void StalledListener::Close() {
    for (SOCKET client : queued_) {
        closesocket(client);
    }
    queued_.clear();
    if (listener_ != INVALID_SOCKET) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
    }
}

}  // namespace zentrik::testing
