// 1,000 updates back to back in one process, on one engine, against a fresh
// simulated adapter each time: in-process, then over a pty. Prints resident
// memory and open descriptors at the start, after 100 and at the end; they
// must stay flat.
//
//   zentrik-soak [UPDATES]
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/update_engine.h"
#include "sim/adapter_config.h"
#include "sim/firmware_writer.h"
#include "sim/pty_server.h"
#include "sim/sim_port.h"
#include "sim/simulated_adapter.h"

namespace {

using namespace zentrik;

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
        count -= 3;  // ".", ".." and the directory's own descriptor
    }
    return count;
}

void Quiet(void*, int, intptr_t) {}

struct Sample {
    long kib;
    int fds;
};

Sample Now() {
    return {ResidentKiB(), OpenDescriptors()};
}

// One update; true when it finished and the adapter holds the file.
bool UpdateOnce(UpdateEngine& engine, bool pty, const std::string& firmware,
                const WrittenFirmware& written) {
    sim::AdapterConfig config = sim::ConfigForKind(3);
    config.state = sim::StartState::BootLoader;
    auto adapter = std::make_shared<sim::SimulatedAdapter>(config);
    OpenLinkResult opened;
    std::unique_ptr<sim::PtyServer> server;
    if (pty) {
        server = std::make_unique<sim::PtyServer>(adapter);
        std::string error;
        if (!server->Start("", error)) {
            std::fprintf(stderr, "pty: %s\n", error.c_str());
            return false;
        }
        const std::string link = "com|" + server->SlavePath() + ":115200";
        opened = engine.OpenLink(link.c_str(), firmware.c_str());
    } else {
        opened =
            engine.AdoptPort(std::make_unique<sim::SimPort>(adapter, 115200), firmware.c_str());
    }
    if (!opened.Opened()) {
        return false;
    }
    const bool finished = engine.RunUpdate(opened.slot) == UpdateOutcome::kFinished;
    engine.CloseLink(opened.slot);
    if (server) {
        server->Stop();
    }
    return finished && adapter->AcceptedRecords() == written.sentRecords;
}

}  // namespace

int main(int argc, char** argv) {
    const int updates = argc > 1 ? std::atoi(argv[1]) : 1000;
    FirmwarePlan plan = PlanForKind(3);
    plan.dataRecords = 15;
    const WrittenFirmware written = WriteFirmware(plan);
    char path[] = "/tmp/zentrik-soak-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || !SaveFirmware(written, path)) {
        std::fprintf(stderr, "cannot write the firmware file\n");
        return 1;
    }
    close(fd);
    int failures = 0;
    for (bool pty : {false, true}) {
        UpdateEngine engine;
        engine.Init(nullptr, &Quiet);
        const Sample start = Now();
        Sample after100 = start;
        for (int i = 1; i <= updates; ++i) {
            failures += UpdateOnce(engine, pty, path, written) ? 0 : 1;
            if (i == 100) {
                after100 = Now();
            }
        }
        const Sample end = Now();
        std::printf(
            "%-10s %d updates: resident %ld / %ld / %ld KiB, descriptors %d / %d / %d "
            "(start / after 100 / end)\n",
            pty ? "pty" : "in-process", updates, start.kib, after100.kib, end.kib, start.fds,
            after100.fds, end.fds);
    }
    unlink(path);
    std::printf("failed updates: %d\n", failures);
    return failures == 0 ? 0 : 1;
}
