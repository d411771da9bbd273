/*
 * Ties one simulated adapter to one engine: the constructor points the engine's reports at the
 * fixture's reporter, Open puts a link into an engine slot, RunUpdate and ReadVersions run jobs on
 * that slot, and the destructor closes it. Pty and TCP links go through Servers, which serves the
 * adapter and returns a connection string; in-process links give the engine a SimPort directly.
 */
#include "update_fixture.h"

#include "link_servers.h"

namespace zentrik::testing {

EngineWithAdapter::EngineWithAdapter(sim::AdapterConfig config,
                                     std::unique_ptr<UpdateEngine> engine)
    : adapter_(std::make_shared<sim::SimulatedAdapter>(std::move(config))),
      engine_(engine ? std::move(engine) : std::make_unique<UpdateEngine>()),
      servers_(std::make_unique<Servers>()) {
    engine_->Init(&reporter_, &RecordingReporter::Callback);
}

EngineWithAdapter::~EngineWithAdapter() {
    // slot_ stays -1 when Open failed or never ran, and then nothing is closed.
    if (slot_ >= 0) {
        engine_->CloseLink(slot_);
    }
}

bool EngineWithAdapter::Open(Link link, const std::string& firmwarePath, int baud) {
    std::string error;
    switch (link) {
        case Link::InProcess:
            slot_ = engine_
                        ->AdoptPort(std::make_unique<sim::SimPort>(adapter_, baud),
                                    firmwarePath.c_str())
                        .slot;
            break;
        case Link::Pty:
        case Link::Tcp: {
            std::string connection = servers_->Start(link, adapter_, baud, error);
            // An empty string means the server did not start; its error becomes a test failure
            // instead of reaching OpenLink.
            if (connection.empty()) {
                ADD_FAILURE() << LinkName(link) << ": " << error;
                return false;
            }
            slot_ = engine_->OpenLink(connection.c_str(), firmwarePath.c_str()).slot;
            break;
        }
    }
    return slot_ >= 0;
}

UpdateOutcome EngineWithAdapter::RunUpdate() {
    return engine_->RunUpdate(slot_);
}

ReadOutcome EngineWithAdapter::ReadVersions() {
    return engine_->ReadVersions(slot_);
}

UpdateOutcome UpdateInProcess(UpdateEngine& engine,
                              const std::shared_ptr<sim::SimulatedAdapter>& adapter,
                              const std::string& firmwarePath) {
    const OpenLinkResult opened =
        engine.AdoptPort(std::make_unique<sim::SimPort>(adapter, 115200), firmwarePath.c_str());
    EXPECT_TRUE(opened.Opened());
    const UpdateOutcome outcome = engine.RunUpdate(opened.slot);
    // Closing the slot lets one engine run many updates without filling its slot table.
    engine.CloseLink(opened.slot);
    return outcome;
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
