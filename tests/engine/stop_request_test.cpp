// A stop request (the window closing, Ctrl-C in the command-line tool) ends
// every download at its next record, as a failure. The stop flag stays set
// for the rest of the process, so this suite runs alone in its own program.
#include <gtest/gtest.h>

#include <string>

#include "engine/stop_flag.h"
#include "update_fixture.h"

namespace zentrik::testing {
namespace {

const char kFinished[] = "File download finished!\r\n";

struct Result {
    std::vector<std::string> texts;
    int accepted = 0;
};

Result UpdateWithStopAt(int kind, const std::string& stopAtPrefix, int stopAtCount) {
    sim::AdapterConfig config = sim::ConfigForKind(kind);
    config.state = sim::StartState::BootLoader;
    config.restartMs33x = 50;
    FirmwarePlan plan = PlanForKind(kind);
    plan.dataRecords = 8;
    FirmwareOnDisk file(WriteFirmware(plan), "stop" + std::to_string(kind));
    EngineWithAdapter rig(config);
    int seen = 0;
    rig.Adapter().SetCommandObserver([&](const std::string& command) {
        if (command.compare(0, stopAtPrefix.size(), stopAtPrefix) == 0 && ++seen == stopAtCount) {
            RequestStop();
        }
    });
    EXPECT_TRUE(rig.Open(Link::InProcess, file.Path()));
    rig.RunUpdate();
    return {rig.Texts(), static_cast<int>(rig.Adapter().AcceptedRecords().size())};
}

TEST(StopRequest, EndsEachFamilyAsAFailure) {
    // 11xx: stopped after the third line.
    Result r = UpdateWithStopAt(kKindBxq1103, "VTDL", 3);
    EXPECT_EQ(r.accepted, 3);
    ASSERT_FALSE(r.texts.empty());
    EXPECT_EQ(r.texts.back(), "**Failed** Please power on the device again!\r\n")
        << Joined(r.texts);

    // The flag stays set: the next downloads stop before their first record.
    r = UpdateWithStopAt(kKindBxq3312, "", 0);
    EXPECT_EQ(r.accepted, 0);
    ASSERT_FALSE(r.texts.empty());
    EXPECT_EQ(r.texts.back(),
              "**Failed** Request stop download fail,Upgrade again after power on!\r\n")
        << Joined(r.texts);

    r = UpdateWithStopAt(kKindBxq3422, "", 0);
    EXPECT_EQ(r.accepted, 0);
    ASSERT_GE(r.texts.size(), 2u);
    EXPECT_EQ(r.texts.back(), "**Failed** Please power on the device again!\r\n");
    EXPECT_EQ(r.texts[r.texts.size() - 2], "**Failed** Please power on the device again!\r\n");

    for (const std::string& text : r.texts) {
        EXPECT_NE(text, kFinished);
    }
}

}  // namespace
}  // namespace zentrik::testing
