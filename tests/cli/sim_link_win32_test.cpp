// The Windows zentrik-fw against the native simulated adapter, over the link
// that the wrapper (with-adapter-sim) names in ZENTRIK_SIM_LINK: a version
// read, then one full update of the adapter's model (ZENTRIK_SIM_MODEL),
// checked in the program's output and in the commands the adapter logged
// (ZENTRIK_SIM_LOG).
#include <gtest/gtest.h>

#include <cstring>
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

struct FamilyCase {
    const char* model;          // as the adapter was started with --model
    int kind;                   // DeviceKind of the firmware file
    const char* recordCommand;  // the command that carries each record
    const char* extraLine;      // a JSON line the update must print as well, or nullptr
};

const FamilyCase kFamilies[] = {
    {"Kelo03", kKindKelo03, "VTBL", nullptr},
    // The records reach the adapter only if both ends really changed speed.
    {"BXQ3322", kKindBxq3322, "VTDLDT",
     "{\"type\":\"text\",\"text\":\"Change the baud rate to 2Mbps!\\r\\n\"}\n"},
    {"BXQ1103", kKindBxq1103, "VTDL", nullptr},
};

// tests/cli/CMakeLists.txt starts the 11xx adapter with --lines 9 to match.
constexpr int kDataRecords = 9;

// The bodies of the logged commands that begin with command, in order.
std::vector<std::string> ReceivedRecords(const std::string& log, const char* command) {
    std::vector<std::string> records;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, std::strlen(command), command) == 0) {
            records.push_back(line.substr(std::strlen(command)));
        }
    }
    return records;
}

TEST(SimLinkTest, ReadThenOneUpdateOfTheAdaptersFamily) {
    const std::string link = EnvironmentVariable("ZENTRIK_SIM_LINK");
    const std::string model = EnvironmentVariable("ZENTRIK_SIM_MODEL");
    const std::string log = EnvironmentVariable("ZENTRIK_SIM_LOG");
    ASSERT_FALSE(link.empty() || log.empty()) << "run through with-adapter-sim";
    const FamilyCase* family = nullptr;
    for (const FamilyCase& c : kFamilies) {
        if (model == c.model) {
            family = &c;
        }
    }
    ASSERT_NE(family, nullptr) << "ZENTRIK_SIM_MODEL names no model here: \"" << model << "\"";

    TempFolder folder;
    FirmwarePlan plan = PlanForKind(family->kind);
    plan.dataRecords = kDataRecords;
    const WrittenFirmware written = WriteFirmware(plan);
    ASSERT_EQ(written.error, "");
    const std::string file = folder.Write("firmware.hex", written.text);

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
    if (family->extraLine != nullptr) {
        EXPECT_NE(update.out.find(family->extraLine), std::string::npos) << update.out;
    }
    EXPECT_EQ(update.out.find('\r'), std::string::npos) << "JSON lines end in a bare \\n";
    // The download starts at progress 4; the restarted adapter names its version after it.
    const size_t download = update.out.rfind("{\"type\":\"progress\",\"value\":4}\n");
    EXPECT_TRUE(download != std::string::npos &&
                update.out.find("{\"type\":\"text\",\"text\":\"device version:\"}\n", download) !=
                    std::string::npos)
        << update.out;

    // Every record once, in order, as the adapter heard it.
    const std::string commands = TempFolder::Read(log);
    EXPECT_EQ(ReceivedRecords(commands, family->recordCommand), written.sentRecords) << commands;
}

}  // namespace
}  // namespace zentrik::testing
