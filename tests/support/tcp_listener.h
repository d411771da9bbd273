// A TCP listener on 127.0.0.1 with a port the system picks, for tests that
// need the far end of a TcpPort. Serves one client at a time. Free of
// GoogleTest, so benchmarks and helper programs can use it too.
#pragma once

#include <memory>
#include <string>

namespace zentrik {
namespace testing {

class TcpListener {
  public:
    // receiveBuffer above 0 shrinks the accepted connections' receive buffer,
    // so that a client's writes back up sooner when the test does not read.
    explicit TcpListener(int receiveBuffer = 0);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    bool ok() const;
    int Port() const;
    std::string PortText() const { return std::to_string(Port()); }

    // Waits up to timeoutMs for the next client and makes it the current one
    // (a previous client is dropped).
    bool Accept(int timeoutMs);
    // Sends every byte to the current client; false on an error.
    bool Send(const std::string& bytes);
    // Reads from the current client until count bytes have come, the client
    // has closed, or timeoutMs has passed; returns what came.
    std::string Receive(size_t count, int timeoutMs);
    // Closes the current client's connection.
    void CloseClient();
    // Resets the current client's connection (RST instead of an orderly close).
    void ResetClient();
    // Stops listening: connecting to Port() is refused from now on.
    void CloseListener();

  private:
    struct Sockets;
    std::unique_ptr<Sockets> sockets_;
};

}  // namespace testing
}  // namespace zentrik
