// The update job of an engine made for the older product line: the same job
// as the main line's, with the older line's files, records, limits and
// version adjustment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "legacy/legacy_product_line.h"
#include "sim/fault.h"
#include "update_fixture.h"

namespace zentrik::testing {
namespace {

using Texts = std::vector<std::string>;
using Commands = std::vector<std::string>;

// These texts are compared byte for byte with the reports, so the trailing CR LF is part of each
// expectation.
const char kFinished[] = "File download finished!\r\n";
const char kFormatError[] = "**Failed** update file format error!\r\n";
const char kFileInvalid[] = "**Failed** File is Invalid!\r\n";

// Builds an engine with the older product line's rules; a default-built UpdateEngine has the main
// line's, which EngineOf picks when olderLine is false.
std::unique_ptr<UpdateEngine> OlderLineEngine() {
    return std::make_unique<UpdateEngine>(LegacyProductLine());
}

std::unique_ptr<UpdateEngine> EngineOf(bool olderLine) {
    return olderLine ? OlderLineEngine() : std::make_unique<UpdateEngine>();
}

// Drops the first report, which the link's opening produces, so tests compare only what the job
// reported; an empty list is flagged as a failure and returned unchanged.
Texts AfterOpen(const Texts& texts) {
    EXPECT_FALSE(texts.empty());
    return texts.empty() ? texts : Texts(texts.begin() + 1, texts.end());
}

// The commands from the first one that begins with head on.
Commands From(const Commands& commands, const std::string& head) {
    // Matches by prefix with compare(0, head.size(), head), so an empty head matches the first
    // command; no match gives an empty list.
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].compare(0, head.size(), head) == 0) {
            return Commands(commands.begin() + static_cast<long>(i), commands.end());
        }
    }
    return {};
}

TEST(OlderLineUpdate, FilesRefusedBeforeTheAdapterIsAsked) {
    // Each case writes a file the older line must refuse; tweak, where set, edits the plan before
    // it is written, and text is the one refusal report expected.
    struct Case {
        const char* name;
        DeviceKind fileKind;
        void (*tweak)(FirmwarePlan&);
        const char* text;
    };
    const Case cases[] = {
        {"LF line ends", kKindKelo01, [](FirmwarePlan& p) { p.lineEnd = LineEnd::kLf; },
         kFormatError},
        {"33x file", kKindBxq3422, nullptr, kFormatError},
        {"11xx file", kKindBxq1103, nullptr, kFormatError},
        {"model the line does not update", kKindBxq3312, nullptr, kFileInvalid},
        {"version name without V", kKindKelo01,
         [](FirmwarePlan& p) { p.versionName = "Kelo01_4.0.06"; }, kFormatError},
        // The kind is checked before the version.
        {"no V and a model not updated", kKindBxq3312,
         [](FirmwarePlan& p) { p.versionName = "Zentrik_2.2.30"; }, kFileInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwarePlan plan = PlanForKind(c.fileKind);
        if (c.tweak != nullptr) {
            c.tweak(plan);
        }
        FirmwareOnDisk file(WriteFirmware(plan), "older");
        // The adapter is a Kelo01 in every case, so each refusal comes from the file and not from
        // the device.
        EngineWithAdapter rig(sim::ConfigForKind(kKindKelo01), OlderLineEngine());
        ASSERT_TRUE(rig.Open(Link::InProcess, file.Path()));
        EXPECT_EQ(rig.RunUpdate(), UpdateOutcome::kFailed);
        EXPECT_EQ(AfterOpen(rig.Texts()), Texts{c.text});
        // Progress 2 comes before any command: the records are counted first.
        EXPECT_EQ(rig.Progress(), (std::vector<int>{1, 2}));
        // ATE1 is the only command sent, so the file is judged after it and before the adapter is
        // asked anything else.
        EXPECT_EQ(rig.Commands(), Commands{"ATE1"});
    }
}

TEST(OlderLineUpdate, EveryLineFeedIsARecord) {
    // 20 lines: 18 records, the information record and one more record (the
    // parser does not look past the information record), then 2 empty lines.
    FirmwarePlan plan = PlanForKind(kKindKelo01);
    // 18 data records, the information record and the one after it are 20 records; the two added
    // CR LF pairs bring the line feeds to 22, and each counts as a record.
    plan.dataRecords = 18;
    plan.recordsAfterInfo = 1;
    WrittenFirmware written = WriteFirmware(plan);
    written.text += "\r\n\r\n";
    FirmwareOnDisk file(written, "older");
    sim::AdapterConfig config = sim::ConfigForKind(kKindKelo01);
    config.state = sim::StartState::BootLoader;
    EngineWithAdapter rig(config, OlderLineEngine());
    ASSERT_TRUE(rig.Open(Link::InProcess, file.Path()));
    EXPECT_EQ(rig.RunUpdate(), UpdateOutcome::kFinished);

    std::vector<int> progress = {1, 2, 3, 4, 5};
    // After each pair of records progress is 5 + k*90/22, truncated: k = 2 gives 13 and k = 20
    // gives 86; the two empty lines raise the divisor but add no step, and 99 and 100 close the
    // run.
    for (int k = 2; k <= 20; k += 2) {
        progress.push_back(static_cast<int>(5.0 + k * (90.0 / 22)));
    }
    progress.insert(progress.end(), {99, 100});
    EXPECT_EQ(rig.Progress(), progress);
    // The adapter accepted exactly the records that WriteFirmware lists as sent, in the same
    // order.
    EXPECT_EQ(rig.Adapter().AcceptedRecords(), written.sentRecords);
    EXPECT_EQ(AfterOpen(rig.Texts()), (Texts{"Device connection ok!\r\n", kFinished}));
}

TEST(OlderLineUpdate, BasicAdapterIsHeldToElm22AfterFourChecks) {
    struct Case {
        bool olderLine;
        DeviceKind kind;
        const char* elmVersion;
        UpdateOutcome outcome;
        int bannerChecks;  // "ATI" after the first one
    };
    // Only the older line with a Kelo01 reporting ELM 2.3 repeats the banner check, four times,
    // then refuses; ELM 2.2 or a Kelo03 passes at once, and the main line takes 2.3 but refuses
    // 2.4 after one check.
    const Case cases[] = {
        {true, kKindKelo01, "2.3", UpdateOutcome::kFailed, 4},
        {true, kKindKelo01, "2.2", UpdateOutcome::kFinished, 1},
        {true, kKindKelo03, "2.3", UpdateOutcome::kFinished, 1},
        {false, kKindKelo01, "2.3", UpdateOutcome::kFinished, 1},
        {false, kKindKelo01, "2.4", UpdateOutcome::kFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.olderLine ? "older line" : "main line") + ", kind " +
                     std::to_string(c.kind) + ", ELM327 " + c.elmVersion);
        sim::AdapterConfig config = sim::ConfigForKind(c.kind);
        config.elmVersion = c.elmVersion;
        FirmwareOnDisk file(WriteFirmware(PlanForKind(c.kind)), "older");
        EngineWithAdapter rig(config, EngineOf(c.olderLine));
        ASSERT_TRUE(rig.Open(Link::InProcess, file.Path()));
        EXPECT_EQ(rig.RunUpdate(), c.outcome);
        int atiCount = 0;
        for (const std::string& command : rig.Commands()) {
            atiCount += command == "ATI" ? 1 : 0;
        }
        // One ATI comes before the banner checks, so the count is 5 in the held case and 2 in
        // every other.
        EXPECT_EQ(atiCount, 1 + c.bannerChecks);
        if (c.outcome == UpdateOutcome::kFailed) {
            EXPECT_EQ(rig.Texts().back(),
                      "This software version is too low, please download the latest software "
                      "version.!\r\n");
        }
    }
}

TEST(OlderLineUpdate, ClosingEmptyRecordGetsHalfASecond) {
    // "VTFL" goes unanswered; the empty record's reply comes after 1.5 s.
    const std::string emptyRecord = "VTBLFFF1" + std::string(64, '0');
    struct Case {
        bool olderLine;
        UpdateOutcome outcome;
        const char* lastText;
    };
    // The same two faults fail the older line's job and let the main line's finish, so the two
    // lines differ in how they treat the late reply to the empty record.
    const Case cases[] = {
        {true, UpdateOutcome::kFailed,
         "**Failed** Request stop download fail,Upgrade again after power on!\r\n"},
        {false, UpdateOutcome::kFinished, kFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.olderLine ? "older line" : "main line");
        sim::AdapterConfig config = sim::ConfigForKind(kKindKelo01);
        config.state = sim::StartState::BootLoader;
        // Faults are written as text and parsed with ParseFault; a text that does not parse stops
        // the case with ParseFault's error.
        for (const std::string& text : {std::string("VTFL:garbage"), emptyRecord + ":delay=1500"}) {
            sim::Fault fault;
            std::string error;
            ASSERT_TRUE(sim::ParseFault(text, fault, error)) << error;
            config.faults.push_back(fault);
        }
        FirmwareOnDisk file(WriteFirmware(PlanForKind(kKindKelo01)), "older");
        EngineWithAdapter rig(config, EngineOf(c.olderLine));
        ASSERT_TRUE(rig.Open(Link::InProcess, file.Path()));
        EXPECT_EQ(rig.RunUpdate(), c.outcome);
        EXPECT_EQ(rig.Texts().back(), c.lastText) << Joined(rig.Texts());
    }
}

// The last pair as on the main line: an answer that refuses it fails the
// job; no usable answer to the information record finishes it unconfirmed.
TEST(OlderLineUpdate, LastPairFailsUnlessTheInformationRecordIsUnanswered) {
    struct Case {
        const char* fault;
        UpdateOutcome outcome;
        const char* lastText;
    };
    // With nine data records the tenth VTBL record is the information record: a refusing reply
    // ends in the stop-download failure, while an unusable one still reports the finished text
    // though the outcome is kFinishedUnconfirmed.
    const Case cases[] = {
        {"VTBL#10:repblock/all", UpdateOutcome::kFailed,
         "**Failed** Request stop download fail,Upgrade again after power on!\r\n"},
        {"VTBL#10:garbage/all", UpdateOutcome::kFinishedUnconfirmed, kFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        sim::AdapterConfig config = sim::ConfigForKind(kKindKelo01);
        config.state = sim::StartState::BootLoader;
        sim::Fault fault;
        std::string error;
        ASSERT_TRUE(sim::ParseFault(c.fault, fault, error)) << error;
        config.faults.push_back(fault);
        FirmwarePlan plan = PlanForKind(kKindKelo01);
        plan.dataRecords = 9;  // the information record is record 10, in the last pair
        FirmwareOnDisk file(WriteFirmware(plan), "older");
        EngineWithAdapter rig(config, EngineOf(true));
        ASSERT_TRUE(rig.Open(Link::InProcess, file.Path()));
        EXPECT_EQ(rig.RunUpdate(), c.outcome);
        EXPECT_EQ(rig.Texts().back(), c.lastText) << Joined(rig.Texts());
    }
}

TEST(OlderLineUpdate, AdjustsAfterEveryFinishWithTheLastIdentifiedKind) {
    // One engine runs the first two updates, so the kind identified in the first is still in force
    // for the second.
    RecordingReporter reporter;
    std::unique_ptr<UpdateEngine> engine = OlderLineEngine();
    engine->Init(&reporter, &RecordingReporter::Callback);
    // Each call uses a new adapter and firmware file and returns the commands from VTFL on, where
    // any VTVADJ version adjustment appears.
    auto update = [&](UpdateEngine& on, sim::StartState state, const std::string& versionName) {
        sim::AdapterConfig config = sim::ConfigForKind(kKindKelo01);
        config.state = state;
        FirmwarePlan plan = PlanForKind(kKindKelo01);
        plan.versionName = versionName;
        plan.dataRecords = 9;  // the information record is sent in the last pair
        FirmwareOnDisk file(WriteFirmware(plan), "older");
        auto adapter = std::make_shared<sim::SimulatedAdapter>(config);
        EXPECT_EQ(UpdateInProcess(on, adapter, file.Path()), UpdateOutcome::kFinished);
        return From(adapter->Commands(), "VTFL");
    };
    // Identified as kind 4; the new version text after 'v' ("4.0.06" and the
    // prompt) is too long to adjust by.
    EXPECT_EQ(update(*engine, sim::StartState::Application, "Kelo01_V4.0.06"),
              (Commands{"VTFL", "VTI"}));
    // A boot loader is not identified: kind 4's rule still applies (2.0 -> 2.1).
    EXPECT_EQ(update(*engine, sim::StartState::BootLoader, "Kelo01_V2.0"),
              (Commands{"VTFL", "VTI", "VTVADJ v2.1"}));
    // An engine that has identified nothing uses kind 0's rule (2.0 -> 2.2).
    std::unique_ptr<UpdateEngine> fresh = OlderLineEngine();
    fresh->Init(&reporter, &RecordingReporter::Callback);
    EXPECT_EQ(update(*fresh, sim::StartState::BootLoader, "Kelo01_V2.0"),
              (Commands{"VTFL", "VTI", "VTVADJ v2.2"}));
}

TEST(OlderLineUpdate, HasNoReadJob) {
    // With an empty firmware path the link still opens, and ReadVersions on the older line shows
    // no version and sends no command.
    EngineWithAdapter rig(sim::ConfigForKind(kKindKelo01), OlderLineEngine());
    ASSERT_TRUE(rig.Open(Link::InProcess, ""));
    EXPECT_EQ(rig.ReadVersions().versionsShown, 0);
    EXPECT_TRUE(rig.Commands().empty());
    EXPECT_EQ(rig.Texts(), Texts{"Port is opened!\r\n"});
}

}  // namespace
}  // namespace zentrik::testing
