// The production line at scale: zentrik-fw updates 8 simulated adapters on 8
// ptys at once, against one adapter alone. Prints the wall time of both
// (target: 8 at once within 10% of one alone) and the tool's processor time
// per record per adapter (target: within 20% of one alone).
//
// The adapters run in this process, each behind a pty of its own, and answer
// every record after the time a real adapter's reply takes on a 115200 baud
// line (the record's wire time), so the tool waits as it does on a real line.
// The tool runs as a child process with its JSON output discarded; its
// processor time is the child's own (user and system), taken from wait4.
// The cost of starting, opening and identifying is taken out: the time per
// record is the difference between a long and a short file's run, divided by
// the difference in records.
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/device_kind.h"
#include "sim/adapter_config.h"
#include "sim/firmware_writer.h"
#include "sim/pty_server.h"
#include "sim/simulated_adapter.h"

extern char** environ;

namespace {

using namespace zentrik;

constexpr int kAdapters = 8;
// Odd: the information record goes out in the last pair.
constexpr int kDataRecords = 199;
constexpr int kShortDataRecords = 9;
constexpr int kRounds = 3;  // each figure is the median of these
// "VTBL" + 134 digits + "\r" out and "...\r>" or "OK\r>" back, 10 bits a byte at 115200 baud.
constexpr int kRecordWireMs = 13;

struct RunFigures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    bool finished = false;
};

std::string ToolPath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
    return path.substr(0, path.rfind('/') + 1) + "zentrik-fw";
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// Runs zentrik-fw with args, output discarded.
RunFigures RunTool(const std::vector<std::string>& args) {
    RunFigures figures;
    const std::string tool = ToolPath();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", tool.c_str());
        return figures;
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    figures.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    figures.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return figures;
}

// count adapters on ptys, ready for one update each.
class Adapters {
  public:
    explicit Adapters(int count) {
        sim::AdapterConfig config = sim::ConfigForKind(kKindBxq3312);
        config.logCommands = false;
        sim::Fault wireTime;
        wireTime.prefix = "VTBL";
        wireTime.action = sim::FaultAction::Delay;
        wireTime.count = sim::kEveryTime;
        wireTime.delayMs = kRecordWireMs;
        config.faults.push_back(wireTime);
        for (int i = 0; i < count; ++i) {
            auto server =
                std::make_unique<sim::PtyServer>(std::make_shared<sim::SimulatedAdapter>(config));
            std::string error;
            if (!server->Start(std::string(), error)) {
                std::fprintf(stderr, "cannot serve an adapter on a pty: %s\n", error.c_str());
                continue;
            }
            links_.push_back("com|" + server->SlavePath() + ":115200");
            servers_.push_back(std::move(server));
        }
    }
    ~Adapters() {
        for (auto& server : servers_) {
            server->Stop();
        }
    }
    const std::vector<std::string>& Links() const { return links_; }

  private:
    std::vector<std::unique_ptr<sim::PtyServer>> servers_;
    std::vector<std::string> links_;
};

RunFigures Median(std::vector<RunFigures> runs) {
    RunFigures median;
    std::sort(runs.begin(), runs.end(), [](const RunFigures& a, const RunFigures& b) {
        return a.wallSeconds < b.wallSeconds;
    });
    median.wallSeconds = runs[runs.size() / 2].wallSeconds;
    std::sort(runs.begin(), runs.end(),
              [](const RunFigures& a, const RunFigures& b) { return a.cpuSeconds < b.cpuSeconds; });
    median.cpuSeconds = runs[runs.size() / 2].cpuSeconds;
    median.finished =
        std::all_of(runs.begin(), runs.end(), [](const RunFigures& run) { return run.finished; });
    return median;
}

// kRounds updates of count fresh adapters at once.
RunFigures Measure(int count, const std::string& file) {
    std::vector<RunFigures> runs;
    for (int round = 0; round < kRounds; ++round) {
        Adapters adapters(count);
        std::vector<std::string> args = {"update", "--json"};
        for (const std::string& link : adapters.Links()) {
            args.push_back("--link");
            args.push_back(link);
        }
        args.push_back(file);
        runs.push_back(RunTool(args));
    }
    return Median(runs);
}

// A firmware file of dataRecords, and how many records its update sends.
std::string WriteFile(int dataRecords, const char* name, int& records) {
    FirmwarePlan plan = PlanForKind(kKindBxq3312);
    plan.dataRecords = dataRecords;
    const WrittenFirmware file = WriteFirmware(plan);
    const std::string path =
        "/tmp/zentrik-line-bench-" + std::to_string(getpid()) + "-" + name + ".hex";
    if (!file.error.empty() || !SaveFirmware(file, path)) {
        std::fprintf(stderr, "cannot write the firmware file %s\n", path.c_str());
        return std::string();
    }
    records = static_cast<int>(file.sentRecords.size());
    return path;
}

struct Figures {
    double wallSeconds;
    double cpuPerRecordUs;  // per adapter
    bool finished;
};

Figures MeasureCount(int count, const std::string& longFile, int longRecords,
                     const std::string& shortFile, int shortRecords) {
    const RunFigures full = Measure(count, longFile);
    const RunFigures start = Measure(count, shortFile);
    Figures figures;
    figures.wallSeconds = full.wallSeconds;
    figures.cpuPerRecordUs = (full.cpuSeconds - start.cpuSeconds) /
                             (static_cast<double>(longRecords - shortRecords) * count) * 1e6;
    figures.finished = full.finished && start.finished;
    return figures;
}

}  // namespace

int main() {
    int records = 0;
    int shortRecords = 0;
    const std::string longFile = WriteFile(kDataRecords, "long", records);
    const std::string shortFile = WriteFile(kShortDataRecords, "short", shortRecords);
    if (longFile.empty() || shortFile.empty()) {
        return 1;
    }
    std::printf(
        "zentrik-fw updating simulated adapters on ptys: %d records each, every record answered "
        "after %d ms (its wire time at 115200 baud); medians of %d runs\n",
        records, kRecordWireMs, kRounds);
    const Figures alone = MeasureCount(1, longFile, records, shortFile, shortRecords);
    const Figures many = MeasureCount(kAdapters, longFile, records, shortFile, shortRecords);
    std::remove(longFile.c_str());
    std::remove(shortFile.c_str());

    std::printf("%-22s %10s %28s\n", "", "wall time", "CPU per record per adapter");
    std::printf("%-22s %8.2f s %25.1f us%s\n", "1 adapter alone", alone.wallSeconds,
                alone.cpuPerRecordUs, alone.finished ? "" : "  (an update FAILED)");
    std::printf("%-22s %8.2f s %25.1f us%s\n", "8 adapters at once", many.wallSeconds,
                many.cpuPerRecordUs, many.finished ? "" : "  (an update FAILED)");
    const double wallRatio = many.wallSeconds / alone.wallSeconds;
    const double cpuRatio = many.cpuPerRecordUs / alone.cpuPerRecordUs;
    std::printf("wall time, 8 at once / 1 alone:      %.3f (target: at most 1.10) %s\n", wallRatio,
                wallRatio <= 1.10 ? "met" : "MISSED");
    std::printf("CPU per record, 8 at once / 1 alone: %.3f (target: at most 1.20) %s\n", cpuRatio,
                cpuRatio <= 1.20 ? "met" : "MISSED");
    return alone.finished && many.finished ? 0 : 1;
}
