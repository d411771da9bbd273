/*
 * Serves the simulated adapter over a pty or a loopback TCP port and turns the endpoint into a
 * connection string for OpenLink. Impl holds at most one server of each kind; Start replaces the
 * one for the link asked for, and the destructor stops whichever exist.
 */
#include "link_servers.h"
#include "sim/pty_server.h"
#include "sim/tcp_server.h"

namespace zentrik::testing {

bool RealLinksAvailable() {
    return true;
}

struct EngineWithAdapter::Servers::Impl {
    std::unique_ptr<sim::PtyServer> pty;
    std::unique_ptr<sim::TcpServer> tcp;
};

EngineWithAdapter::Servers::Servers() : impl_(std::make_unique<Impl>()) {}

EngineWithAdapter::Servers::~Servers() {
    if (impl_->pty) {
        impl_->pty->Stop();
    }
    if (impl_->tcp) {
        impl_->tcp->Stop();
    }
}

std::string EngineWithAdapter::Servers::Start(Link link,
                                              std::shared_ptr<sim::SimulatedAdapter> adapter,
                                              int baud, std::string& error) {
    if (link == Link::Pty) {
        impl_->pty = std::make_unique<sim::PtyServer>(adapter);
        if (!impl_->pty->Start("", error)) {
            return std::string();
        }
        return "com|" + impl_->pty->SlavePath() + ":" + std::to_string(baud);
    }
    // Every link other than Pty is served on TCP.
    impl_->tcp = std::make_unique<sim::TcpServer>(adapter);
    if (!impl_->tcp->Start(0, error)) {
        return std::string();
    }
    return "tcp|127.0.0.1:" + std::to_string(impl_->tcp->Port());
}

}  // namespace zentrik::testing
