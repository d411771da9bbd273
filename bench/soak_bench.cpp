// 1,000 updates back to back in one process, on one engine, against a fresh
// simulated adapter each time: in-process, then over a serial link. Prints
// resident memory and open descriptors (handles on Windows) at the start,
// after 100 and at the end; they must stay flat.
//
//   zentrik-soak [UPDATES] [LINK]
//
// Without LINK the serial leg serves each adapter on a pty of its own (not
// on Windows, where it is skipped). With LINK it updates the adapter found
// there, served from outside (zentrik-adapter-sim --model BXQ3312
// --keep-version, so that each update starts from the same version), and
// checks each job's outcome only.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/process_stats.h"
#include "bench/soak_adapter.h"
#include "engine/update_engine.h"
#include "sim/adapter_config.h"
#include "sim/firmware_writer.h"
#include "sim/sim_port.h"
#include "sim/simulated_adapter.h"

namespace {

using namespace zentrik;

// Keeps the last failure text, for the report of a failed update (a fixed
// buffer: the soak must not grow with what it is told).
void KeepFailure(void* userData, int kind, intptr_t value) {
    const char* text = reinterpret_cast<const char*>(value);
    if (kind == kReportText && std::strncmp(text, "**Failed**", 10) == 0) {
        std::snprintf(static_cast<char*>(userData), 256, "%s", text);
    }
}

struct Sample {
    long kib;
    int handles;
};

Sample Now() {
    return {bench::ResidentKiB(), bench::OpenHandles()};
}

enum class Leg { kInProcess, kOwnLink, kGivenLink };

// One update; true when it finished and (when the adapter is ours) the
// adapter holds the file.
bool UpdateOnce(UpdateEngine& engine, Leg leg, const std::string& givenLink,
                const std::string& firmware, const WrittenFirmware& written) {
    sim::AdapterConfig config = sim::ConfigForKind(3);
    config.state = sim::StartState::BootLoader;
    auto adapter = std::make_shared<sim::SimulatedAdapter>(config);
    std::unique_ptr<bench::SoakAdapter> served;
    OpenLinkResult opened;
    if (leg == Leg::kInProcess) {
        opened =
            engine.AdoptPort(std::make_unique<sim::SimPort>(adapter, 115200), firmware.c_str());
    } else {
        std::string link = givenLink;
        if (leg == Leg::kOwnLink) {
            std::string error;
            served = bench::ServeOnLink(adapter, error);
            if (!served) {
                std::fprintf(stderr, "link: %s\n", error.c_str());
                return false;
            }
            link = served->Link();
        }
        opened = engine.OpenLink(link.c_str(), firmware.c_str());
    }
    if (!opened.Opened()) {
        return false;
    }
    const bool finished = Finished(engine.RunUpdate(opened.slot));
    engine.CloseLink(opened.slot);
    return finished &&
           (leg == Leg::kGivenLink || adapter->AcceptedRecords() == written.sentRecords);
}

const char* LegName(Leg leg) {
    switch (leg) {
        case Leg::kInProcess:
            return "in-process";
        case Leg::kOwnLink:
            return "pty";
        case Leg::kGivenLink:
            return "link";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    const int updates = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string givenLink = argc > 2 ? argv[2] : "";
    FirmwarePlan plan = PlanForKind(3);
    plan.dataRecords = 15;
    const WrittenFirmware written = WriteFirmware(plan);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zentrik-soak-" + std::to_string(stamp) + ".hex");
    if (!SaveFirmware(written, path.string())) {
        std::fprintf(stderr, "cannot write the firmware file\n");
        return 1;
    }
    std::vector<Leg> legs{Leg::kInProcess};
    std::string error;
    if (!givenLink.empty()) {
        legs.push_back(Leg::kGivenLink);
    } else if (bench::ServeOnLink(std::make_shared<sim::SimulatedAdapter>(sim::ConfigForKind(3)),
                                  error)) {
        legs.push_back(Leg::kOwnLink);
    } else {
        std::printf("serial leg skipped: %s\n", error.c_str());
    }
    int failures = 0;
    for (Leg leg : legs) {
        char lastFailure[256] = "";
        UpdateEngine engine;
        engine.Init(lastFailure, &KeepFailure);
        int legFailures = 0;
        const Sample start = Now();
        Sample after100 = start;
        for (int i = 1; i <= updates; ++i) {
            if (!UpdateOnce(engine, leg, givenLink, path.string(), written) && legFailures++ == 0) {
                std::printf(
                    "%s: update %d failed: %s\n", LegName(leg), i,
                    lastFailure[0] != 0 ? lastFailure : "(the adapter does not hold the file)");
            }
            if (i == 100) {
                after100 = Now();
            }
        }
        const Sample end = Now();
        std::printf(
            "%-10s %d updates: resident %ld / %ld / %ld KiB, %s %d / %d / %d "
            "(start / after 100 / end)\n",
            LegName(leg), updates, start.kib, after100.kib, end.kib, bench::HandleNoun(),
            start.handles, after100.handles, end.handles);
        failures += legFailures;
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::printf("failed updates: %d\n", failures);
    return failures == 0 ? 0 : 1;
}
