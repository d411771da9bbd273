#include "link_servers.h"

namespace zentrik::testing {

// The simulated adapter's pty and TCP servers are Linux programs; under Wine
// the Windows programs reach them through the command-line tests instead.
bool RealLinksAvailable() {
    return false;
}

struct EngineWithAdapter::Servers::Impl {};

EngineWithAdapter::Servers::Servers() : impl_(std::make_unique<Impl>()) {}
EngineWithAdapter::Servers::~Servers() = default;

std::string EngineWithAdapter::Servers::Start(Link, std::shared_ptr<sim::SimulatedAdapter>, int,
                                              std::string& error) {
    error = "no pty or TCP server for the simulated adapter on this platform";
    return std::string();
}

}  // namespace zentrik::testing
