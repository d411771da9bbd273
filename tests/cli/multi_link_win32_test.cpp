// The Windows zentrik-fw updating three adapters at once, over the links that
// the wrapper (with-adapter-sims) names in ZENTRIK_SIM_LINKS: one finishes
// and is verified, one is the wrong model, one fails at a middle record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/device_table.h"
#include "json_events.h"
#include "sim/firmware_writer.h"
#include "support/sim_links.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

// The link's last event of a type; empty if it has none.
JsonEvent Last(const std::vector<JsonEvent>& events, const std::string& link,
               const std::string& type) {
    JsonEvent found;
    for (const JsonEvent& event : events) {
        if (event.count("link") != 0 && event.at("link") == link && event.at("type") == type) {
            found = event;
        }
    }
    return found;
}

TEST(MultiLinkTest, ThreeAdaptersAtOnceEndTheirOwnWay) {
    // tests/cli/CMakeLists.txt starts them in this order: finishes, wrong
    // model, fails at record 11.
    const std::vector<std::string> links = SimLinks();
    ASSERT_EQ(links.size(), 3u) << "run through with-adapter-sims";
    TempFolder folder;
    FirmwarePlan plan = PlanForKind(kKindBxq3312);
    plan.dataRecords = 21;
    const WrittenFirmware written = WriteFirmware(plan);
    ASSERT_EQ(written.error, "");
    const std::string file = folder.Write("firmware.hex", written.text);

    const ChildResult result =
        RunChild(ProgramPath("zentrik-fw"), {"update", "--verify", "--json", "--link", links[0],
                                             "--link", links[1], "--link", links[2], file});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << "JSON lines end in a bare \\n";
    const std::vector<JsonEvent> events = ParseJsonEvents(result.out);
    for (const JsonEvent& event : events) {
        EXPECT_EQ(event.count("link"), 1u) << event.at("type");
    }
    EXPECT_EQ(Last(events, links[0], "text").at("text"), "File download finished!\r\n");
    EXPECT_EQ(Last(events, links[0], "verify").at("verified"), "true") << result.out;
    EXPECT_EQ(Last(events, links[0], "summary").at("outcome"), "finished");
    EXPECT_EQ(Last(events, links[1], "summary").at("failure"),
              "**Failed** The upgrade file does not match the device model!");
    EXPECT_EQ(Last(events, links[2], "progress").at("value"), "45") << "after 10 of 22 records";
    EXPECT_EQ(Last(events, links[2], "summary").at("failure"),
              "**Failed** Request stop download fail,Upgrade again after power on!");
}

}  // namespace
}  // namespace zentrik::testing
