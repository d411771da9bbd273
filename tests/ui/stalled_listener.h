// A listener on 127.0.0.1 that never accepts and whose queue of connections
// waiting to be accepted is full, so the system drops every new connection
// request: a client's connect stays pending (the client's system retries for
// a couple of minutes) until Close(), and then fails. Traffic stays on the
// loopback.
#pragma once

#include <winsock2.h>

#include <vector>

namespace zentrik::testing {

class StalledListener {
  public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    // True when the queue is full: a connect to Port() now hangs.
    bool ok() const { return full_; }
    int Port() const { return port_; }
    // Stops listening: connects still pending fail.
    void Close();

  private:
    bool started_ = false;
    bool full_ = false;
    int port_ = 0;
    SOCKET listener_ = INVALID_SOCKET;
    std::vector<SOCKET> queued_;
};

}  // namespace zentrik::testing
