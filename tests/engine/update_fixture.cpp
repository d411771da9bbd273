#include "update_fixture.h"

#include "sim/pty_server.h"
#include "sim/tcp_server.h"

namespace zentrik::testing {

struct EngineWithAdapter::Servers {
    std::unique_ptr<sim::PtyServer> pty;
    std::unique_ptr<sim::TcpServer> tcp;
};

EngineWithAdapter::EngineWithAdapter(sim::AdapterConfig config,
                                     std::unique_ptr<UpdateEngine> engine)
    : adapter_(std::make_shared<sim::SimulatedAdapter>(std::move(config))),
      engine_(engine ? std::move(engine) : std::make_unique<UpdateEngine>()),
      servers_(std::make_unique<Servers>()) {
    engine_->Init(&reporter_, &RecordingReporter::Callback);
}

EngineWithAdapter::~EngineWithAdapter() {
    if (slot_ >= 0) {
        engine_->CloseLink(slot_);
    }
    if (servers_->pty) {
        servers_->pty->Stop();
    }
    if (servers_->tcp) {
        servers_->tcp->Stop();
    }
}

bool EngineWithAdapter::Open(Link link, const std::string& firmwarePath, int baud) {
    std::string error;
    switch (link) {
        case Link::InProcess:
            slot_ = engine_->AdoptPort(std::make_unique<sim::SimPort>(adapter_, baud),
                                       firmwarePath.c_str());
            break;
        case Link::Pty:
            servers_->pty = std::make_unique<sim::PtyServer>(adapter_);
            if (!servers_->pty->Start("", error)) {
                ADD_FAILURE() << "pty: " << error;
                return false;
            }
            slot_ = engine_->OpenLink(
                ("com|" + servers_->pty->SlavePath() + ":" + std::to_string(baud)).c_str(),
                firmwarePath.c_str());
            break;
        case Link::Tcp:
            servers_->tcp = std::make_unique<sim::TcpServer>(adapter_);
            if (!servers_->tcp->Start(0, error)) {
                ADD_FAILURE() << "tcp: " << error;
                return false;
            }
            slot_ = engine_->OpenLink(
                ("tcp|127.0.0.1:" + std::to_string(servers_->tcp->Port())).c_str(),
                firmwarePath.c_str());
            break;
    }
    return slot_ >= 0;
}

void EngineWithAdapter::RunUpdate() {
    engine_->RunUpdate(slot_);
}

void EngineWithAdapter::ReadVersions() {
    engine_->ReadVersions(slot_);
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) {
        for (char c : text) {
            if (c == '\r') {
                all += "\\r";
            } else if (c == '\n') {
                all += "\\n";
            } else {
                all += c;
            }
        }
        all += " | ";
    }
    return all;
}

}  // namespace zentrik::testing
