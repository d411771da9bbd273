// Serves a simulated adapter over TCP on 127.0.0.1 (POSIX), one client at a
// time, like an adapter's Wi-Fi server. A TCP link has no line speed. A
// dropped link (a fault) closes the client's connection; the next client
// may then connect.
#pragma once

#include <memory>
#include <string>

#include "sim/simulated_adapter.h"

namespace zentrik::sim {

class TcpServer {
  public:
    explicit TcpServer(std::shared_ptr<SimulatedAdapter> adapter);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on 127.0.0.1:port (0: the system picks a free port) and serves
    // on a thread of its own.
    bool Start(int port, std::string& error);
    void Stop();
    // The port listened on (0 before Start).
    int Port() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrik::sim
