// Hostile input through the engine: firmware paths that are no firmware,
// adapters that never make sense, connection strings that are no link. Each
// ends in a clear failure text, soon, without reading or keeping more than a
// firmware file's worth of memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "comm/port.h"
#include "engine/firmware_buffer.h"
#include "engine/update_engine.h"
#include "sim/firmware_writer.h"
#include "support/recording_reporter.h"
#include "support/temp_folder.h"
#include "update_fixture.h"

namespace zentrik::testing {
namespace {

const char kFileInvalid[] = "**Failed** File is Invalid!\r\n";
const char kFormatError[] = "**Failed** update file format error!\r\n";
const char kParameterError[] = "**Failed** Port parameter error!\r\n";
const char kConnectionError[] = "**Failed** Port connection error!\r\n";

long PeakResidentKiB() {
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An adapter that answers every read with the same byte, as fast as it is
// asked, or never answers at all. Counts what it handed out.
class HostilePort : public Port {
  public:
    // fill < 0: silence (each read waits out its time-out).
    explicit HostilePort(int fill) : fill_(fill) {}
    bool Read(unsigned char* buffer, int count, int timeoutMs) override {
        if (fill_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return false;
        }
        for (int i = 0; i < count; ++i) {
            buffer[i] = static_cast<unsigned char>(fill_);
        }
        bytesSent_ += count;
        return true;
    }
    bool Write(const unsigned char*, int, int) override { return true; }
    void ClearInput() override {}
    // Always more waiting: the line never goes quiet.
    int PendingInput() override { return fill_ < 0 ? 0 : 4096; }
    int SetBaudRate(int) override { return 1; }

  private:
    const int fill_;
    long long bytesSent_ = 0;
};

struct JobResult {
    UpdateOutcome outcome = UpdateOutcome::kFinished;
    std::vector<std::string> texts;  // after "Port is opened!"
    double seconds = 0;
};

JobResult UpdateOver(std::unique_ptr<Port> port, const std::string& firmwarePath) {
    RecordingReporter reporter;
    UpdateEngine engine;
    engine.Init(&reporter, &RecordingReporter::Callback);
    JobResult result;
    const OpenLinkResult opened = engine.AdoptPort(std::move(port), firmwarePath.c_str());
    EXPECT_TRUE(opened.Opened());
    const auto start = std::chrono::steady_clock::now();
    result.outcome = engine.RunUpdate(opened.slot);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine.CloseLink(opened.slot);
    result.texts = reporter.Texts();
    if (!result.texts.empty()) {
        result.texts.erase(result.texts.begin());
    }
    return result;
}

TEST(HostileInput, FilesThatAreNoFirmwareAreRefusedBeforeAnyCommand) {
    TempFolder folder;
    std::mt19937 noise(7);
    std::string noiseBytes(4096, '\0');
    for (char& c : noiseBytes) {
        c = static_cast<char>(noise());
    }
    const std::string fifo = folder.Path("fifo.hex");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = folder.Write("unreadable.hex", std::string(200, '0'));
    chmod(unreadable.c_str(), 0);
    const std::string dangling = folder.Path("dangling.hex");
    ASSERT_EQ(symlink(folder.Path("nowhere.hex").c_str(), dangling.c_str()), 0);
    const std::string justTooLong = folder.WriteSparse("too-long.hex", kLargestFirmwareSize + 1);
    const std::string gibibytes = folder.WriteSparse("gibibytes.hex", 5LL << 30);

    struct Case {
        const char* name;
        std::string path;
        const char* text = kFileInvalid;
        bool withoutRoot = false;  // read with an effective user that is not root
    };
    std::vector<Case> cases = {
        {"empty", folder.Write("empty.hex", "")},
        {"137 bytes", folder.Write("short.hex", std::string(137, '0'))},
        // Read, and refused by every parser after echo is set on.
        {"binary noise", folder.Write("noise.hex", noiseBytes), kFormatError},
        {"a directory", folder.Root().string()},
        {"a FIFO nobody writes", fifo},
        {"/dev/zero", "/dev/zero"},
        {"a dangling symlink", dangling},
        {"one byte over the largest firmware", justTooLong},
        {"5 GiB", gibibytes},
        // Root reads anything, so a test run as root reads it as nobody.
        {"unreadable", unreadable, kFileInvalid, geteuid() == 0},
    };
    const long peakBefore = PeakResidentKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = std::make_shared<sim::SimulatedAdapter>(sim::ConfigForKind(kKindBxq3312));
        constexpr uid_t kNobody = 65534;
        ASSERT_TRUE(!c.withoutRoot || seteuid(kNobody) == 0);
        const JobResult result =
            UpdateOver(std::make_unique<sim::SimPort>(adapter, 115200), c.path);
        ASSERT_TRUE(!c.withoutRoot || seteuid(0) == 0);
        EXPECT_EQ(result.outcome, UpdateOutcome::kFailed);
        EXPECT_EQ(result.texts, std::vector<std::string>{c.text});
        const std::vector<std::string> asked =
            c.text == kFileInvalid ? std::vector<std::string>{} : std::vector<std::string>{"ATE1"};
        EXPECT_EQ(adapter->Commands(), asked);
    }
    // Nothing near the sizes of the long files was ever held.
    EXPECT_LT(PeakResidentKiB() - peakBefore, kLargestFirmwareSize / 1024 / 2);
}

TEST(HostileInput, FirmwareUnderANonAsciiPathUpdates) {
    TempFolder folder;
    FirmwarePlan plan = PlanForKind(kKindBxq3312);
    plan.dataRecords = 3;
    const WrittenFirmware written = WriteFirmware(plan);
    const std::string path = folder.Path("Überprüfung ÄÖ 固件 прошивка.hex");
    ASSERT_TRUE(SaveFirmware(written, path));
    auto adapter = std::make_shared<sim::SimulatedAdapter>(sim::ConfigForKind(kKindBxq3312));
    const JobResult result = UpdateOver(std::make_unique<sim::SimPort>(adapter, 115200), path);
    EXPECT_EQ(result.outcome, UpdateOutcome::kFinished) << Joined(result.texts);
    EXPECT_EQ(adapter->AcceptedRecords(), written.sentRecords);
}

TEST(HostileInput, AdaptersThatMakeNoSenseEndTheJobWithAFailure) {
    TempFolder folder;
    struct Case {
        const char* name;
        int fill;  // the byte the adapter sends without end; < 0: nothing
    };
    const Case adapters[] = {
        {"never prompts", -1},
        {"megabytes without a line end", 'Z'},
        {"NUL bytes", 0},
        {"only prompts", '>'},
    };
    std::vector<std::string> files;
    for (DeviceKind kind : {kKindBxq3312, kKindBxq3322, kKindBxq1103}) {
        FirmwarePlan plan = PlanForKind(kind);
        plan.dataRecords = 3;
        const std::string path = folder.Path("fw" + std::to_string(kind) + ".hex");
        ASSERT_TRUE(SaveFirmware(WriteFirmware(plan), path));
        files.push_back(path);
    }
    // Side by side: the silent cases wait out their limits.
    struct Run {
        std::string name;
        JobResult result;
    };
    std::vector<Run> runs;
    for (const Case& c : adapters) {
        for (const std::string& file : files) {
            runs.push_back({std::string(c.name) + " / " + file, {}});
        }
    }
    std::vector<std::thread> workers;
    size_t index = 0;
    for (const Case& c : adapters) {
        for (const std::string& file : files) {
            Run* run = &runs[index++];
            const int fill = c.fill;
            workers.emplace_back([run, fill, file] {
                run->result = UpdateOver(std::make_unique<HostilePort>(fill), file);
            });
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name + ": " + Joined(run.result.texts));
        EXPECT_EQ(run.result.outcome, UpdateOutcome::kFailed);
        ASSERT_FALSE(run.result.texts.empty());
        EXPECT_EQ(run.result.texts.back().rfind("**Failed** ", 0), 0u);
        // Far more than the few limits a failed start spends; a hang is not.
        EXPECT_LT(run.result.seconds, 120.0);
    }
}

TEST(HostileInput, ConnectionStringsThatAreNoLink) {
    const std::string huge(100000, 'A');
    const std::string digits(100000, '9');
    struct Case {
        const char* name;
        std::string connection;
    };
    const Case cases[] = {
        {"100,000 characters of name", "com|" + huge + ":115200"},
        {"100,000 characters of rate", "com|/dev/null:" + digits},
        {"100,000 characters of address", "tcp|" + huge + ":35000"},
        {"100,000 characters of TCP port", "tcp|127.0.0.1:" + digits},
        {"100,000 characters, no separators", huge},
        {"control characters in the name", "com|/dev/\x01\x1b[2J\x7f:115200"},
        {"line end in the address", "tcp|127.0.0.1\r\n:35000"},
        {"escape in the rate",
         "com|/dev/null:11\x1b"
         "5200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReporter reporter;
        UpdateEngine engine;
        engine.Init(&reporter, &RecordingReporter::Callback);
        const OpenLinkResult result = engine.OpenLink(c.connection.c_str(), "fw.hex");
        EXPECT_FALSE(result.Opened());
        const std::vector<std::string> texts = reporter.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0] == kParameterError || texts[0] == kConnectionError) << texts[0];
    }
    // A NUL ends the string where a C caller's string ends: what follows is
    // never seen, and the rest is refused as usual.
    const std::string withNul = std::string("tcp|127.0.0.1") + '\0' + ":35000";
    RecordingReporter reporter;
    UpdateEngine engine;
    engine.Init(&reporter, &RecordingReporter::Callback);
    EXPECT_EQ(engine.OpenLink(withNul.c_str(), "fw.hex").failure,
              LinkFailure::kMalformedConnection);
}

}  // namespace
}  // namespace zentrik::testing
