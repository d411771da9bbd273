// The update job up to the format check, and the read-versions job, against
// the simulated adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_servers.h"
#include "update_fixture.h"

namespace zentrik::testing {
namespace {

using Texts = std::vector<std::string>;

// A file of exactly size bytes that no parser accepts.
WrittenFirmware Unparsable(size_t size) {
    WrittenFirmware written;
    written.text.assign(size, 'Z');
    return written;
}

// Returns the job's reported texts after checking that the first one is the port-opened line and
// dropping it, so tables list only what the job itself said. On an empty list the EXPECT_FALSE
// fails and the empty list is returned, so the caller's comparison still runs and shows the
// difference.
Texts AfterOpen(EngineWithAdapter& rig) {
    Texts texts = rig.Texts();
    EXPECT_FALSE(texts.empty());
    if (!texts.empty()) {
        EXPECT_EQ(texts.front(), "Port is opened!\r\n");
        texts.erase(texts.begin());
    }
    return texts;
}

TEST(UpdateJobStart, FileRules) {
    struct Case {
        const char* name;
        size_t size;  // 0: the file is missing
        Texts texts;
        // The sequence of progress values the job reported, in order.
        std::vector<int> progress;
        // Whether the adapter saw the echo-on command, that is, whether the job got past the file
        // checks to the adapter at all.
        bool commandsSent;
    };
    // The size rule's boundary is traced here. At 137 bytes the file is refused as invalid with
    // progress only at 1 and no command sent. At 138 bytes it passes that rule, the job sends ATE1
    // and reaches progress 2, and then fails on the format instead.
    const Case cases[] = {
        {"missing", 0, {"**Failed** File is Invalid!\r\n"}, {1}, false},
        {"137 bytes", 137, {"**Failed** File is Invalid!\r\n"}, {1}, false},
        {"138 bytes of no format", 138, {"**Failed** update file format error!\r\n"}, {1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareOnDisk file(Unparsable(c.size), c.name);
        // A fresh rig per case keeps commands, texts and progress from one case out of the next.
        EngineWithAdapter rig(sim::ConfigForKind(3));
        ASSERT_TRUE(
            rig.Open(Link::InProcess, c.size == 0 ? file.Path() + ".missing" : file.Path()));
        EXPECT_EQ(rig.RunUpdate(), UpdateOutcome::kFailed);
        EXPECT_EQ(AfterOpen(rig), c.texts);
        EXPECT_EQ(rig.Progress(), c.progress);
        EXPECT_EQ(rig.Commands(),
                  c.commandsSent ? std::vector<std::string>{"ATE1"} : std::vector<std::string>{});
    }
}

TEST(UpdateJobStart, SilentAdapterStillGetsTheFormatCheck) {
    sim::AdapterConfig config = sim::ConfigForKind(3);
    // An empty prefix leaves every command unanswered, as the silent read-versions case with ""
    // and zero shown texts also shows.
    sim::Fault silent;
    silent.prefix = "";
    silent.count = sim::kEveryTime;
    config.faults.push_back(silent);
    // 200 bytes is past the size rule, so only the format check can fail. That check is reached at
    // progress 2 even though the adapter never answers.
    FirmwareOnDisk file(Unparsable(200));
    EngineWithAdapter rig(config);
    ASSERT_TRUE(rig.Open(Link::InProcess, file.Path()));
    EXPECT_EQ(rig.RunUpdate(), UpdateOutcome::kFailed);
    EXPECT_EQ(AfterOpen(rig), Texts{"**Failed** update file format error!\r\n"});
    EXPECT_EQ(rig.Progress(), (std::vector<int>{1, 2}));
}

class ReadVersionsJob : public ::testing::TestWithParam<Link> {};

TEST_P(ReadVersionsJob, ShowsBothVersionTexts) {
    // The pty and TCP links need real links from the host; the in-process link always runs.
    if (GetParam() != Link::InProcess && !RealLinksAvailable()) {
        GTEST_SKIP() << "no pty or TCP server here";
    }
    sim::AdapterConfig config = sim::ConfigForKind(3);
    EngineWithAdapter rig(config);
    // The read job takes no firmware file, so the path is empty.
    ASSERT_TRUE(rig.Open(GetParam(), ""));
    EXPECT_EQ(rig.ReadVersions().versionsShown, 2);
    // Each version comes as a label, then the reply without its trailing prompt but with its
    // carriage returns, then a line end. The device version comes from VTVERS and the adapter
    // version from VTI, in the order the commands are sent.
    EXPECT_EQ(AfterOpen(rig), (Texts{"device version:", "Zentrik FD V2.2.29\r\r", "\r\n",
                                     "Adapter version:", "Zentrik FD v2.2.29\r\r", "\r\n"}));
    EXPECT_TRUE(rig.Progress().empty());
    EXPECT_EQ(rig.Commands(), (std::vector<std::string>{"VTVERS", "VTI"}));
}

// The parameter name maps "in-process" to "InProcess" because googletest accepts only letters,
// digits and underscores in parameter names; the other link names are used as they are.
INSTANTIATE_TEST_SUITE_P(Links, ReadVersionsJob,
                         ::testing::Values(Link::InProcess, Link::Pty, Link::Tcp),
                         [](const ::testing::TestParamInfo<Link>& info) {
                             return std::string(LinkName(info.param)) == "in-process"
                                        ? "InProcess"
                                        : LinkName(info.param);
                         });

// A read job says when a stop was asked for, as an update does.
TEST(ReadVersionsJob, SaysWhetherAStopWasRequested) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop requested" : "no stop");
        EngineWithAdapter rig(sim::ConfigForKind(3));
        ASSERT_TRUE(rig.Open(Link::InProcess, ""));
        if (stop) {
            // The stop is requested before the job starts; the job still shows both versions and
            // only reports that a stop was asked for.
            rig.Engine().RequestStop();
        }
        const ReadOutcome outcome = rig.ReadVersions();
        EXPECT_EQ(outcome.stopped, stop);
        EXPECT_EQ(outcome.versionsShown, 2);
    }
}

TEST(ReadVersionsJobSilent, ReportsWhatCameAndCountsIt) {
    struct Case {
        const char* silentOn;  // prefix of the commands left unanswered
        int shown;
        Texts texts;
    };
    // With "" every query is silent, so nothing is shown and the count is 0. Silencing only VTI
    // still lets the VTVERS reply through, so the device version alone is shown and counted as 1.
    const Case cases[] = {
        {"", 0, {}},
        {"VTI", 1, {"device version:", "Zentrik FD V2.2.29\r\r", "\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("silent on '") + c.silentOn + "'");
        sim::AdapterConfig config = sim::ConfigForKind(3);
        sim::Fault silent;
        silent.prefix = c.silentOn;
        silent.count = sim::kEveryTime;
        config.faults.push_back(silent);
        EngineWithAdapter rig(config);
        // What is shown is the subject here, not how long a late reply is awaited.
        rig.Engine().SetLateReplyHorizon(500);
        ASSERT_TRUE(rig.Open(Link::InProcess, ""));
        EXPECT_EQ(rig.ReadVersions().versionsShown, c.shown);
        EXPECT_EQ(AfterOpen(rig), c.texts);
    }
}

}  // namespace
}  // namespace zentrik::testing
