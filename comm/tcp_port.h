// Port over a TCP/IPv4 client connection. One I/O thread per port receives
// into a queue that Read takes from, and sends what Write could not hand to
// the socket at once. Once the peer has closed or reset the connection, Read
// (short of bytes) and Write fail at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "comm/link_settings.h"
#include "comm/port.h"
#include "comm/runtime.h"

namespace zentrik {

class TcpQueues;

class TcpPort : public Port {
  public:
    // An address that does not parse, or a port outside 1..65535, is refused
    // before the network is touched. The connect waits as long as the
    // system's own attempt takes.
    static OpenResult<TcpPort> Open(const TcpSettings& settings);
    ~TcpPort() override;

    bool Read(unsigned char* buffer, int count, int timeoutMs) override;
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override;
    void ClearInput() override;
    int PendingInput() override;
    // A TCP link has no line speed: always 1.
    int SetBaudRate(int rate) override;

  private:
    struct Socket;  // the platform's socket and I/O thread wake-up
    struct SocketDeleter {
        void operator()(Socket* socket) const;
    };
    // What one wait of the I/O thread found.
    struct IoEvents {
        bool failed = false;    // the wait itself failed
        bool readable = false;  // input, an end of stream or an error to collect
        bool woken = false;     // WakeIoThread was called
    };
    // Bytes moved between the socket and the queues per step.
    static constexpr int kIoBlock = 2048;

    TcpPort();

    // Common to both platforms (tcp_port.cpp).
    static void IoLoop(void* port);

    // One per platform (tcp_port_posix.cpp, tcp_port_win32.cpp).
    // address and port in host byte order.
    OpenFailure Connect(uint32_t address, uint16_t port);
    void WakeIoThread();
    // The I/O thread's wait, up to waitMs (-1: no limit): for input when
    // watching it, for room for output when sending, and for a wake-up.
    IoEvents AwaitIo(bool watchInput, bool sending, int waitMs);
    // The caller's wait for input while the input is its own; true when
    // there is something to receive (bytes, an end of stream, an error).
    bool AwaitInput(int waitMs);
    // Bytes waiting in the socket.
    int InputWaiting();
    // Bytes moved without waiting, 0 when the socket has none or no room
    // now, -1 when the stream has ended or failed. Each is called by one
    // thread at a time: by whichever has the input (ReceiveSome) and, for
    // SendSome, by the caller while nothing waits to be sent before its
    // bytes, else by the I/O thread.
    int ReceiveSome(uint8_t* into, int capacity);
    int SendSome(const uint8_t* bytes, int count);

    std::unique_ptr<TcpQueues> queues_;
    std::unique_ptr<Socket, SocketDeleter> socket_;
    std::atomic<bool> ioStop_{false};
    std::unique_ptr<Thread> ioThread_;
    uint8_t callerBlock_[kIoBlock];  // what the caller receives itself
};

}  // namespace zentrik
