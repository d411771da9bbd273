// Port over a TCP/IPv4 client connection. One I/O thread per open port moves
// bytes between the socket and two queues; Read and Write wait on the queues.
#pragma once

#include <memory>
#include <string>

#include "comm/port.h"

namespace zentrik {

class TcpQueues;

class TcpPort : public Port {
  public:
    // ok tells whether the connection was made; the object exists either way.
    TcpPort(ParameterMap parameters, bool& ok);
    ~TcpPort() override;

    void Close() override;
    bool Read(unsigned char* buffer, int count, int timeoutMs) override;
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override;
    void ClearInput() override;
    int PendingInput() override;
    bool IsOpen() override;
    bool Reopen() override;
    Port* TakeConnection(const ParameterMap& parameters, int timeoutMs) override;
    int SetBaudRate(int rate) override;

  private:
    struct State;  // socket, I/O thread and its wake-up

    // Common to both platforms (tcp_port.cpp).
    void Start(const ParameterMap& parameters);
    // One per platform (tcp_port_posix.cpp, tcp_port_win32.cpp).
    bool Connect();
    void Disconnect();
    void WakeIoThread();
    static void IoLoop(void* port);

    std::string mode_;
    std::string remoteIp_;
    int remotePort_ = 0;
    bool open_ = false;
    std::unique_ptr<TcpQueues> queues_;
    std::unique_ptr<State> state_;
};

}  // namespace zentrik
