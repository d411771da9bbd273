// The bare link on Windows: CreateFileA with plain (not overlapped) ReadFile
// and WriteFile, or a blocking Winsock socket with send and recv.
#include <winsock2.h>

#include <cstring>

#include "bench/bare_link.h"
#include "comm/ipv4_address.h"
#include "comm/serial_device_path.h"

namespace zentrik::bench {

struct BareLink {
    HANDLE handle = INVALID_HANDLE_VALUE;
    SOCKET socket = INVALID_SOCKET;
    DWORD readTimeoutMs = 0;  // what the port's read time-out is set to
};

namespace {

BareLink* OpenSerial(const SerialSettings& serial, std::string& error) {
    std::string path;
    ComDevicePath(serial.device, path);
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (handle == INVALID_HANDLE_VALUE || !::GetCommState(handle, &dcb)) {
        error = "cannot open " + serial.device;
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
        return nullptr;
    }
    const DWORD length = dcb.DCBlength;
    dcb = DCB{};
    dcb.DCBlength = length;
    dcb.BaudRate = static_cast<DWORD>(serial.baudRate);
    dcb.fBinary = 1;
    dcb.ByteSize = 8;
    ::SetCommState(handle, &dcb);
    auto* link = new BareLink;
    link->handle = handle;
    return link;
}

BareLink* OpenTcp(const TcpSettings& tcp, std::string& error) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    uint32_t address = 0;
    ParseIPv4Address(tcp.address, address);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = ::htonl(address);
    remote.sin_port = ::htons(static_cast<u_short>(tcp.port));
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket == INVALID_SOCKET ||
        ::connect(socket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = "cannot connect to " + tcp.address;
        if (socket != INVALID_SOCKET) {
            ::closesocket(socket);
        }
        return nullptr;
    }
    auto* link = new BareLink;
    link->socket = socket;
    return link;
}

// Sets the wait of the next reads: a serial read returns when the bytes
// asked for have come or after the time; a socket read when any have come.
bool SetReadTimeout(BareLink& link, DWORD timeoutMs) {
    if (timeoutMs == link.readTimeoutMs) {
        return true;
    }
    bool set = false;
    if (link.socket != INVALID_SOCKET) {
        set = ::setsockopt(link.socket, SOL_SOCKET, SO_RCVTIMEO,
                           reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs) == 0;
    } else {
        COMMTIMEOUTS timeOuts{};
        timeOuts.ReadTotalTimeoutConstant = timeoutMs;
        set = ::SetCommTimeouts(link.handle, &timeOuts) != 0;
    }
    if (set) {
        link.readTimeoutMs = timeoutMs;
    }
    return set;
}

// A serial read of one byte waits for the first; the driver then says how
// many more have come, and a second read takes them at once. (Wine does not
// end a read at the first byte for any setting of the time-outs.)
int ReadSome(BareLink& link, char* bytes, int capacity) {
    if (link.socket != INVALID_SOCKET) {
        return ::recv(link.socket, bytes, capacity, 0);
    }
    DWORD got = 0;
    if (!::ReadFile(link.handle, bytes, 1, &got, nullptr) || got == 0) {
        return -1;
    }
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(link.handle, &errors, &status)) {
        return -1;
    }
    DWORD more = status.cbInQue < static_cast<DWORD>(capacity - 1)
                     ? status.cbInQue
                     : static_cast<DWORD>(capacity - 1);
    DWORD followed = 0;
    if (more > 0 && !::ReadFile(link.handle, bytes + 1, more, &followed, nullptr)) {
        return -1;
    }
    return static_cast<int>(1 + followed);
}

}  // namespace

BareLink* OpenBareLink(const LinkSettings& settings, std::string& error) {
    return settings.kind == LinkKind::kSerial ? OpenSerial(settings.serial, error)
                                              : OpenTcp(settings.tcp, error);
}

void CloseBareLink(BareLink* link) {
    if (link->socket != INVALID_SOCKET) {
        ::closesocket(link->socket);
        ::WSACleanup();
    }
    if (link->handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(link->handle);
    }
    delete link;
}

void DropInput(BareLink& link) {
    if (link.socket == INVALID_SOCKET) {
        ::PurgeComm(link.handle, PURGE_RXCLEAR);
        return;
    }
    u_long waiting = 0;
    char bytes[4096];
    while (::ioctlsocket(link.socket, FIONREAD, &waiting) == 0 && waiting > 0) {
        ::recv(link.socket, bytes, sizeof bytes, 0);
    }
}

bool SendAll(BareLink& link, const char* bytes, int count) {
    while (count > 0) {
        int sent = 0;
        if (link.socket != INVALID_SOCKET) {
            sent = ::send(link.socket, bytes, count, 0);
        } else {
            DWORD written = 0;
            sent = ::WriteFile(link.handle, bytes, static_cast<DWORD>(count), &written, nullptr)
                       ? static_cast<int>(written)
                       : -1;
        }
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        count -= sent;
    }
    return true;
}

bool ReceiveThrough(BareLink& link, char prompt, int timeoutMs) {
    if (!SetReadTimeout(link, static_cast<DWORD>(timeoutMs))) {
        return false;
    }
    char bytes[4096];
    for (;;) {
        int got = ReadSome(link, bytes, sizeof bytes);
        if (got <= 0) {
            return false;
        }
        if (std::memchr(bytes, prompt, static_cast<size_t>(got)) != nullptr) {
            return true;
        }
    }
}

void WriteOutput(const char* text, int length) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(length), &written,
                nullptr);
}

}  // namespace zentrik::bench
