// Puts a simulated adapter behind a real link: a pty or a loopback TCP port.
#pragma once

#include <memory>
#include <string>

#include "sim/simulated_adapter.h"
#include "update_fixture.h"

namespace zentrik::testing {

// True where the adapter can be served on a pty and on TCP (Linux).
bool RealLinksAvailable();

class EngineWithAdapter::Servers {
  public:
    Servers();
    ~Servers();
    // Serves the adapter; returns the connection string for OpenLink, or
    // empty with the reason in error.
    std::string Start(Link link, std::shared_ptr<sim::SimulatedAdapter> adapter, int baud,
                      std::string& error);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrik::testing
