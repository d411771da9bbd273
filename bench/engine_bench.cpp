// The engine's own cost per record, against the wire time of that record at
// 2,000,000 baud (target: under 2%). The adapter is the in-process simulator,
// so the processor time measured covers the engine and the simulator
// together: an upper bound of the engine's share.
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/update_engine.h"
#include "sim/adapter_config.h"
#include "sim/firmware_writer.h"
#include "sim/sim_port.h"

namespace {

using namespace zentrik;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Measure(const char* name, DeviceKind kind, int records, int dataBytes) {
    FirmwarePlan plan = PlanForKind(kind);
    plan.dataRecords = records;
    plan.dataBytes = dataBytes;
    WrittenFirmware file = WriteFirmware(plan);
    std::string path = std::string("/tmp/zentrik-engine-bench-") + name + ".hex";
    if (!file.error.empty() || !SaveFirmware(file, path)) {
        std::printf("%-8s cannot write the firmware file: %s\n", name, file.error.c_str());
        return;
    }
    sim::AdapterConfig config = sim::ConfigForKind(kind);
    config.logCommands = false;
    config.restartMs33x = 0;
    config.restartMs11xx = 0;
    config.expectedLines11xx = records;
    auto adapter = std::make_shared<sim::SimulatedAdapter>(config);
    UpdateEngine engine;
    // Reports cost what a front end's callback costs; this one takes them in silence.
    engine.Init(nullptr, [](void*, int, intptr_t) {});
    int slot = engine.AdoptPort(std::make_unique<sim::SimPort>(adapter, 115200), path.c_str()).slot;
    double cpuStart = ProcessCpuSeconds();
    double threadStart = ThreadCpuSeconds();
    const bool finished = Finished(engine.RunUpdate(slot));
    double threadCpu = ThreadCpuSeconds() - threadStart;
    double cpu = ProcessCpuSeconds() - cpuStart;
    engine.CloseLink(slot);
    std::remove(path.c_str());

    size_t commandBytes = 0;
    for (const std::string& record : file.sentRecords) {
        commandBytes += record.size() + 8;  // command word, "\r" and a short reply
    }
    double bytesPerRecord =
        static_cast<double>(commandBytes) / static_cast<double>(file.sentRecords.size());
    double wirePerRecord = bytesPerRecord * 10.0 / 2000000.0;  // 10 bits a byte
    double perRecord = cpu / static_cast<double>(file.sentRecords.size());
    std::printf(
        "%-8s %6zu records  %s  cpu/record %7.2f us (engine thread %7.2f us)  "
        "wire/record at 2 Mbps %8.1f us  ratio %.2f%%\n",
        name, file.sentRecords.size(), finished ? "finished" : "FAILED  ", perRecord * 1e6,
        threadCpu / static_cast<double>(file.sentRecords.size()) * 1e6, wirePerRecord * 1e6,
        100.0 * perRecord / wirePerRecord);
}

}  // namespace

int main() {
    std::printf(
        "Engine cost per record (engine and in-process simulator), target < 2%% of wire time\n");
    Measure("line", kKindBxq3312, 4000, 0);
    Measure("33x", kKindBxq3422, 4000, 128);
    Measure("11xx", kKindBxq1103, 4000, 132);
    return 0;
}
