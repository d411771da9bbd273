// The Windows zentrik-fw against the native simulated adapter that the
// wrapper (with-adapter-sim) started so: block 5 is taken but answered a
// second after its 5 s limit, and block 6 goes unanswered once. The late
// answer must not count for block 6: block 6 is sent again, and the update
// finishes with every block held. The blocks the adapter received are read
// from its command log (ZENTRIK_SIM_LOG).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/device_table.h"
#include "sim/firmware_writer.h"
#include "support/environment_variable.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

TEST(LateBlockReply, NeverAnswersTheNextBlock) {
    const std::string link = EnvironmentVariable("ZENTRIK_SIM_LINK");
    const std::string log = EnvironmentVariable("ZENTRIK_SIM_LOG");
    ASSERT_FALSE(link.empty() || log.empty()) << "run through with-adapter-sim";

    TempFolder folder;
    FirmwarePlan plan = PlanForKind(kKindBxq3422);
    plan.dataRecords = 9;
    const WrittenFirmware written = WriteFirmware(plan);
    ASSERT_EQ(written.error, "");
    const std::string file = folder.Write("firmware.hex", written.text);

    const ChildResult update =
        RunChild(ProgramPath("zentrik-fw"), {"update", "--json", "--link", link, file}, 120000);
    EXPECT_EQ(update.exitCode, 0) << update.out << update.err;
    EXPECT_NE(update.out.find("{\"type\":\"text\",\"text\":\"File download finished!\\r\\n\"}\n"
                              "{\"type\":\"progress\",\"value\":100}\n"),
              std::string::npos)
        << update.out;

    // The blocks as the adapter received them, numbered from 1 (0: not a block of the file).
    std::vector<int> blocks;
    std::istringstream lines(TempFolder::Read(log));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 6, "VTDLDT") == 0) {
            const auto& sent = written.sentRecords;
            const auto found = std::find(sent.begin(), sent.end(), line.substr(6));
            blocks.push_back(found == sent.end() ? 0 : static_cast<int>(found - sent.begin()) + 1);
        }
    }
    EXPECT_EQ(blocks, (std::vector<int>{1, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace zentrik::testing
