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
#include "lost_link_case.h"
#include "running_child.h"
#include "sim/firmware_writer.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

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
    TempFolder folder;
    for (const char* transport : {"--pty", "--tcp"}) {
        for (const LostLinkFamily& family : kLostLinkFamilies) {
            SCOPED_TRACE(std::string(transport) + " " + family.model);
            FirmwarePlan plan = PlanForKind(family.kind);
            plan.dataRecords = kLostLinkRecords;
            const std::string file = folder.Write("fw.hex", WriteFirmware(plan).text);
            std::vector<std::string> args = {
                transport, "--model", family.model, "--fault",
                std::string(family.recordCommand) + "#" + std::to_string(kLostLinkAt) + ":drop"};
            if (family.adapterOption != nullptr) {
                args.insert(args.end(), {family.adapterOption, family.adapterValue});
            }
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
            EXPECT_LT(endedAfter, static_cast<uint32_t>(kLostLinkBoundMs));
            adapter.Signal(SIGTERM);
            adapter.Wait(20000);
        }
    }
}

}  // namespace
}  // namespace zentrik::testing
