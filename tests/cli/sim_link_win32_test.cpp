// The Windows programs against the native simulated adapter, over the link
// that the wrapper (with-adapter-sim) names in ZENTRIK_SIM_LINK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_process.h"
#include "engine/device_table.h"
#include "sim/firmware_writer.h"
#include "temp_folder.h"

namespace zentrik::testing {
namespace {

TEST(SimLinkTest, ReadThenUpdateSucceed) {
    const char* link = std::getenv("ZENTRIK_SIM_LINK");
    ASSERT_NE(link, nullptr) << "run through with-adapter-sim";
    TempFolder folder;
    FirmwarePlan plan = PlanForKind(kKindKelo03);
    plan.dataRecords = 10;
    const WrittenFirmware written = WriteFirmware(plan);
    ASSERT_EQ(written.error, "");
    const std::string file = folder.Write("kelo.hex", written.text);

    const ChildResult read = RunChild(ProgramPath("zentrik-fw"), {"read", "--link", link});
    EXPECT_EQ(read.exitCode, 0) << read.out << read.err;
    EXPECT_NE(read.out.find("device version:"), std::string::npos) << read.out;

    const ChildResult update =
        RunChild(ProgramPath("zentrik-fw"), {"update", "--json", "--link", link, file});
    EXPECT_EQ(update.exitCode, 0) << update.out << update.err;
    EXPECT_NE(update.out.find("{\"type\":\"text\",\"text\":\"File download finished!\\r\\n\"}\n"
                              "{\"type\":\"progress\",\"value\":100}\n"),
              std::string::npos)
        << update.out;
    EXPECT_EQ(update.out.find('\r'), std::string::npos) << "JSON lines end in a bare \\n";
}

}  // namespace
}  // namespace zentrik::testing
