// Runs engine jobs against a simulated adapter, in-process or over a real
// pty or loopback TCP link, and keeps what the engine reported.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/update_engine.h"
#include "sim/adapter_config.h"
#include "sim/firmware_writer.h"
#include "sim/sim_port.h"
#include "sim/simulated_adapter.h"
#include "support/recording_reporter.h"

namespace zentrik::testing {

enum class Link { InProcess, Pty, Tcp };

inline const char* LinkName(Link link) {
    return link == Link::InProcess ? "in-process" : link == Link::Pty ? "pty" : "tcp";
}

// Firmware written to a file of its own for the length of a test.
class FirmwareOnDisk {
  public:
    explicit FirmwareOnDisk(const WrittenFirmware& written, const std::string& name = "fw")
        : written_(written) {
        path_ = ::testing::TempDir() + name + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hex";
        for (char& c : path_) {
            if (c == '/' && &c > path_.c_str() + ::testing::TempDir().size() - 1) {
                c = '_';
            }
        }
        EXPECT_TRUE(SaveFirmware(written_, path_)) << path_;
    }
    ~FirmwareOnDisk() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }
    const WrittenFirmware& Written() const { return written_; }

  private:
    WrittenFirmware written_;
    std::string path_;
};

// One adapter, one engine, one link between them.
class EngineWithAdapter {
  public:
    explicit EngineWithAdapter(sim::AdapterConfig config,
                               std::unique_ptr<UpdateEngine> engine = nullptr);
    ~EngineWithAdapter();

    // Opens the link into a slot; false (and the reports say why) on failure.
    bool Open(Link link, const std::string& firmwarePath, int baud = 115200);
    UpdateOutcome RunUpdate();
    ReadOutcome ReadVersions();

    sim::SimulatedAdapter& Adapter() { return *adapter_; }
    UpdateEngine& Engine() { return *engine_; }
    std::vector<std::string> Texts() { return reporter_.Texts(); }
    std::vector<int> Progress() { return reporter_.Progress(); }
    // Every command the adapter received, in order.
    std::vector<std::string> Commands() { return adapter_->Commands(); }

  private:
    class Servers;
    std::shared_ptr<sim::SimulatedAdapter> adapter_;
    std::unique_ptr<UpdateEngine> engine_;
    RecordingReporter reporter_;
    std::unique_ptr<Servers> servers_;
    int slot_ = -1;
};

// One update on engine through an in-process link to adapter; the link is
// closed again afterwards.
UpdateOutcome UpdateInProcess(UpdateEngine& engine,
                              const std::shared_ptr<sim::SimulatedAdapter>& adapter,
                              const std::string& firmwarePath);

// Texts joined for readable failure messages.
std::string Joined(const std::vector<std::string>& texts);

}  // namespace zentrik::testing
