// A link lost in the middle of a download ends the job at once with its
// failure texts, on a pty (the line hangs up) and on TCP (the connection
// closes), for every family: zentrik-fw against the simulated adapter
// program, which drops the link at a middle record.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "comm/runtime.h"
#include "engine/device_table.h"
#include "running_child.h"
#include "sim/firmware_writer.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

constexpr int kRecords = 40;
constexpr int kDroppedRecord = 20;
// Far above what ending at once takes (milliseconds), and below the
// shortest reply time-out of any family (2 s): a job that waited for the
// lost adapter even once would take longer. The target itself (1 s) is
// measured by bench/run.sh.
constexpr uint32_t kBoundMs = 1900;

struct Family {
    const char* model;
    int kind;
    const char* recordCommand;
    std::vector<std::string> adapterOptions;
};

// The link to an adapter program started with args; empty when it did not come up.
std::string StartAdapter(RunningChild& adapter) {
    std::string where;
    if (!adapter.ReadLine(where, 20000)) {
        return "";
    }
    std::istringstream words(where);
    std::string kind, address, port;
    words >> kind >> address >> port;
    return kind == "pty" ? "com|" + address + ":115200" : "tcp|" + address + ":" + port;
}

TEST(LostLinkTest, JobEndsAtOnceWithItsFailureTexts) {
    const Family families[] = {
        {"Kelo03", kKindKelo03, "VTBL", {}},
        {"BXQ3322", kKindBxq3322, "VTDLDT", {"--restart-ms", "50"}},
        {"BXQ1103", kKindBxq1103, "VTDL", {"--lines", std::to_string(kRecords)}},
    };
    TempFolder folder;
    for (const char* transport : {"--pty", "--tcp"}) {
        for (const Family& family : families) {
            SCOPED_TRACE(std::string(transport) + " " + family.model);
            FirmwarePlan plan = PlanForKind(family.kind);
            plan.dataRecords = kRecords;
            const std::string file = folder.Write("fw.hex", WriteFirmware(plan).text);
            std::vector<std::string> args = {
                transport, "--model", family.model, "--fault",
                std::string(family.recordCommand) + "#" + std::to_string(kDroppedRecord) + ":drop"};
            args.insert(args.end(), family.adapterOptions.begin(), family.adapterOptions.end());
            RunningChild adapter(ProgramPath("zentrik-adapter-sim"), args);
            const std::string link = StartAdapter(adapter);
            ASSERT_FALSE(link.empty());

            RunningChild tool(ProgramPath("zentrik-fw"),
                              {"update", "--json", "--link", link, file});
            // The link goes down right after the progress of the record before
            // the dropped one; the last progress line marks it.
            std::string line;
            std::string lastText;
            int lastProgress = -1;
            uint32_t lostAt = TickCountMs();
            while (tool.ReadLine(line, 30000)) {
                if (line.find("\"progress\"") != std::string::npos) {
                    lastProgress = std::stoi(line.substr(line.find("\"value\":") + 8));
                    lostAt = TickCountMs();
                } else {
                    lastText = line;
                }
            }
            const ChildResult result = tool.Wait();
            const uint32_t endedAfter = TickCountMs() - lostAt;
            EXPECT_EQ(result.exitCode, 1) << result.err;
            EXPECT_GT(lastProgress, 5);
            EXPECT_LT(lastProgress, 95);
            EXPECT_EQ(lastText.find("{\"type\":\"text\",\"text\":\"**Failed** "), 0u) << lastText;
            EXPECT_LT(endedAfter, kBoundMs);
            adapter.Signal(SIGTERM);
            adapter.Wait(20000);
        }
    }
}

}  // namespace
}  // namespace zentrik::testing
