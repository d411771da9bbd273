// The bare link on Linux: open/termios2 or socket/connect, then write, poll,
// read and send, recv, nothing else.
#include <arpa/inet.h>
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "bench/bare_link.h"
#include "comm/ipv4_address.h"
#include "comm/raw_line_posix.h"
#include "comm/runtime.h"

namespace zentrik::bench {

// Socket decides each call below: send/recv and a recv drain for a TCP link, write/read and a
// termios flush for a serial one. fd stays -1 until open succeeds, and CloseBareLink checks that
// before closing.
struct BareLink {
    int fd = -1;
    bool socket = false;
};

BareLink* OpenBareLink(const LinkSettings& settings, std::string& error) {
    auto* link = new BareLink;
    if (settings.kind == LinkKind::kSerial) {
        // O_NONBLOCK keeps later writes from blocking, which is why SendAll waits in poll on
        // EAGAIN. Reads happen only after poll reports input.
        link->fd = ::open(settings.serial.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios2 line;
        // One message covers both a failed open and a device that refuses TCGETS2. CloseBareLink
        // skips the close while fd is still -1.
        if (link->fd < 0 || ::ioctl(link->fd, TCGETS2, &line) != 0) {
            error = "cannot open " + settings.serial.device;
            CloseBareLink(link);
            return nullptr;
        }
        // MakeRawLine edits the settings just read, so any field it does not set keeps the
        // device's value.
        MakeRawLine(line, settings.serial.baudRate);
        ::ioctl(link->fd, TCSETS2, &line);
        return link;
    }
    link->socket = true;
    uint32_t address = 0;
    ParseIPv4Address(settings.tcp.address, address);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    // The parsed address and the port are in host order, so both are converted to network order
    // here.
    remote.sin_addr.s_addr = htonl(address);
    remote.sin_port = htons(static_cast<uint16_t>(settings.tcp.port));
    link->fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (link->fd < 0 ||
        ::connect(link->fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = "cannot connect to " + settings.tcp.address;
        CloseBareLink(link);
        return nullptr;
    }
    return link;
}

void CloseBareLink(BareLink* link) {
    if (link->fd >= 0) {
        ::close(link->fd);
    }
    delete link;
}

void DropInput(BareLink& link) {
    if (!link.socket) {
        ::ioctl(link.fd, TCFLSH, TCIFLUSH);
        return;
    }
    char bytes[4096];
    // MSG_DONTWAIT makes recv return -1 once nothing is queued, and 0 once the peer has closed.
    // Either one ends the loop.
    while (::recv(link.fd, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
}

bool SendAll(BareLink& link, const char* bytes, int count) {
    while (count > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        ssize_t sent = link.socket
                           ? ::send(link.fd, bytes, static_cast<size_t>(count), MSG_NOSIGNAL)
                           : ::write(link.fd, bytes, static_cast<size_t>(count));
        // Only the non-blocking serial descriptor gives EAGAIN. poll then waits with no limit
        // until the line takes bytes again.
        if (sent < 0 && errno == EAGAIN) {
            pollfd ready{link.fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        // A partial write moves past what went out, so a 300-byte command written as 256 then 44
        // bytes takes two passes.
        bytes += sent;
        count -= static_cast<int>(sent);
    }
    return true;
}

bool ReceiveThrough(BareLink& link, char prompt, int timeoutMs) {
    const uint32_t start = TickCountMs();
    char bytes[4096];
    for (;;) {
        // The time left is always measured from the same start, so a stream of bytes without the
        // prompt still ends at timeoutMs in total, not per read.
        const int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        pollfd ready{link.fd, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, left) <= 0) {
            return false;
        }
        ssize_t got = link.socket ? ::recv(link.fd, bytes, sizeof bytes, 0)
                                  : ::read(link.fd, bytes, sizeof bytes);
        if (got <= 0) {
            return false;
        }
        // The prompt may sit anywhere in a chunk. Bytes after it in the same read are dropped, as
        // the next command's DropInput would drop them anyway.
        if (std::memchr(bytes, prompt, static_cast<size_t>(got)) != nullptr) {
            return true;
        }
    }
}

void WriteOutput(const char* text, int length) {
    (void)!::write(STDOUT_FILENO, text, static_cast<size_t>(length));
}

}  // namespace zentrik::bench
