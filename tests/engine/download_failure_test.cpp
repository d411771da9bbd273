// What each download does when the adapter or the file lets it down: the
// texts that close the job, and that no failure ends in the finished text
// (except the tolerances boot loaders rely on).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/device_table.h"
#include "sim/fault.h"
#include "update_fixture.h"

namespace zentrik::testing {
namespace {

using Texts = std::vector<std::string>;

// The job's success text; Check requires it to appear somewhere in the texts exactly when the case
// expects finished.
const char kFinished[] = "File download finished!\r\n";
const char kPowerOn[] = "**Failed** Please power on the device again!\r\n";
const char kMismatch[] = "**Failed** The upgrade file does not match the device model!\r\n";
const char kStopFail[] = "**Failed** Request stop download fail,Upgrade again after power on!\r\n";

// A fault text that fails to parse is reported as a test failure with the parser's error, but a
// default Fault is still returned, so the case runs on.
sim::Fault MakeFault(const std::string& text) {
    sim::Fault fault;
    std::string error;
    EXPECT_TRUE(sim::ParseFault(text, fault, error)) << text << ": " << error;
    return fault;
}

struct Case {
    const char* name;
    // The adapter's kind and the file's kind are set separately, so a case can pair a file with
    // the wrong adapter.
    int adapterKind;
    sim::StartState state;
    int fileKind;
    std::vector<const char*> faults;
    // Runs after the kind defaults, start state, restart times and record count are set, and
    // before the faults are added, so it can override any of them.
    std::function<void(sim::AdapterConfig&, FirmwarePlan&)> tweak;
    Texts lastTexts;           // the job's last reports, in order
    bool finished = false;     // a tolerated failure still ends as finished
    int accepted = -1;         // records the adapter holds at the end; -1: not checked
    bool unconfirmed = false;  // finished on a tolerance: the adapter did not confirm
};

struct Outcome {
    // Starts as kFailed, so a rig that fails to open reports a failed job.
    UpdateOutcome outcome = UpdateOutcome::kFailed;
    Texts texts;
    std::vector<std::string> commands;
    std::vector<int> progress;
    int accepted = 0;
};

// Order of setup: the kind's defaults, then the start state, restart delays of 50 and 20 ms and 5
// data records, then the case's tweak, then its faults.
Outcome RunCase(const Case& c) {
    sim::AdapterConfig config = sim::ConfigForKind(c.adapterKind);
    config.state = c.state;
    config.restartMs33x = 50;
    config.restartMs11xx = 20;
    FirmwarePlan plan = PlanForKind(c.fileKind);
    plan.dataRecords = 5;
    if (c.tweak) {
        c.tweak(config, plan);
    }
    for (const char* fault : c.faults) {
        config.faults.push_back(MakeFault(fault));
    }
    // The firmware file is named after the case.
    FirmwareOnDisk file(WriteFirmware(plan), c.name);
    EngineWithAdapter rig(config);
    Outcome outcome;
    // If the rig cannot open, the failure is recorded with every text gathered so far and the
    // default outcome is returned, so Check still runs its expectations against it.
    if (!rig.Open(Link::InProcess, file.Path())) {
        ADD_FAILURE() << c.name << ": " << Joined(rig.Texts());
        return outcome;
    }
    outcome.outcome = rig.RunUpdate();
    outcome.texts = rig.Texts();
    outcome.commands = rig.Commands();
    outcome.progress = rig.Progress();
    // The number of records the simulated adapter accepted, compared only when a case sets
    // accepted.
    outcome.accepted = static_cast<int>(rig.Adapter().AcceptedRecords().size());
    return outcome;
}

// Only the job's final reports are compared, so earlier texts such as retries are free to vary.
void Check(const Case& c) {
    Outcome outcome = RunCase(c);
    const Texts& texts = outcome.texts;
    SCOPED_TRACE(std::string(c.name) + ": " + Joined(texts));
    ASSERT_GE(texts.size(), c.lastTexts.size());
    // Takes as many trailing texts as the case lists. With two listed, only the last two reports
    // are compared, in order.
    Texts last(texts.end() - static_cast<long>(c.lastTexts.size()), texts.end());
    EXPECT_EQ(last, c.lastTexts);
    bool finished = false;
    for (const std::string& text : texts) {
        // kFinished counts wherever it appears, not only as the last text.
        finished = finished || text == kFinished;
    }
    EXPECT_EQ(finished, c.finished);
    // Not finished means kFailed. Finished with unconfirmed set means kFinishedUnconfirmed;
    // otherwise kFinished.
    EXPECT_EQ(outcome.outcome, !c.finished     ? UpdateOutcome::kFailed
                               : c.unconfirmed ? UpdateOutcome::kFinishedUnconfirmed
                                               : UpdateOutcome::kFinished);
    if (c.accepted >= 0) {
        EXPECT_EQ(outcome.accepted, c.accepted);
    }
    // Progress never goes back, and stays at 95 or below until the records are sent.
    for (size_t i = 0; i < outcome.progress.size(); ++i) {
        // Allowed values are 95 or below, 99 and 100. Each value must be at least the one before
        // it, so a failed retry may not lower progress.
        const int value = outcome.progress[i];
        EXPECT_TRUE(value <= 95 || value == 99 || value == 100) << "progress " << value;
        EXPECT_TRUE(i == 0 || value >= outcome.progress[i - 1])
            << "progress went back to " << value;
    }
}

// The closing empty record: "FFF1" and zeros (the information record has
// texts where this has zeros).
const std::string kEmptyRecordFault = "VTBLFFF1" + std::string(64, '0') + ":garbage";
// Points into kEmptyRecordFault, which is defined first in this file and so is built before this
// pointer is taken.
const char* const kEmptyRecordGarbled = kEmptyRecordFault.c_str();

// Short names for the two start states used in the tables.
const auto kBootLoader = sim::StartState::BootLoader;
const auto kApp = sim::StartState::Application;

// Each case fails before any record goes out, on the connection, the product, the ELM327 version
// or the firmware version.
TEST(LineDownloadFailures, AdapterAndVersionRules) {
    const Case cases[] = {
        {"boot loader refuses to start",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTUPDT03:garbage"},
         {},
         {"**Failed** Device connection error!\r\n", kPowerOn}},
        {"other product",
         kKindBxq3311,
         kApp,
         kKindBxq3312,
         {},
         {},
         {"Device connection ok!\r\n", kMismatch}},
        {"product tag missing",
         kKindBxq3312,
         kApp,
         kKindBxq3312,
         {},
         [](sim::AdapterConfig& config, FirmwarePlan&) { config.productText = "OtherTag"; },
         {kMismatch}},
        {"ELM327 2.4",
         kKindBxq3312,
         kApp,
         kKindBxq3312,
         {},
         [](sim::AdapterConfig& config, FirmwarePlan&) { config.elmVersion = "2.4"; },
         {"This software version is too low, please download the latest software version.!\r\n"}},
        {"adapter below the threshold, file above",
         kKindBxq3312,
         kApp,
         kKindBxq3312,
         {},
         [](sim::AdapterConfig& config, FirmwarePlan&) {
             // Both the info and version texts are changed, so every version the adapter reports
             // falls below the threshold.
             config.infoText = "Zentrik FD v2.2.15";
             config.versionText = "Zentrik FD V2.2.15";
         },
         {"Please upgrade to version Zentrik_FD_V2.2.2X first!\r\n"}},
        {"file not newer",
         kKindKelo03,
         kApp,
         kKindKelo03,
         {},
         [](sim::AdapterConfig&, FirmwarePlan& plan) { plan.versionName = "KeloPro_V4.0.05"; },
         {"The device firmware version number is higher, please use the latest firmware "
          "file.!\r\n"}},
        {"model code not known",
         kKindBxq3312,
         kApp,
         kKindBxq3312,
         {},
         [](sim::AdapterConfig&, FirmwarePlan& plan) { plan.model = "BXQ9999"; },
         {"**Failed** update file format error!\r\n"}},
    };
    for (const Case& c : cases) {
        Check(c);
    }
}

// Failures inside the record pairs and at the finish. The accepted counts show how far the adapter
// got before each case ended.
TEST(LineDownloadFailures, PairsAndTheFinish) {
    const Case cases[] = {
        // Record A of the first pair taken only on its fifth send: a sending
        // error, then the pair goes again from record A.
        {"A taken on the fifth send",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTBL#1:reppack=4"},
         {},
         {"**Failed** Sending error on 0 line!\r\n", kFinished},
         true,
         6},
        {"garbled replies four times",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTBL#3:garbage/4"},
         {},
         {"**Failed** Reply error on 2 line!\r\n", "**Failed** Reply error on 2 line!\r\n",
          "**Failed** Reply error on 2 line!\r\n", "**Failed** Reply error on 2 line!\r\n",
          kStopFail},
         false,
         2},
        {"block refused three times",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTBL#2:repblock/3"},
         {},
         {"**Failed** Repeat three times error on 0 line!\r\n", kStopFail},
         false,
         0},
        {"record of type 03",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {},
         [](sim::AdapterConfig&, FirmwarePlan& plan) {
             // Record 2 of the file is given type 03.
             plan.defect = FirmwareDefect::kRecordType03;
             plan.defectRecord = 2;
         },
         {"**Failed** Device type error on 2 line!\r\n",
          "**Failed** Device type error on 2 line!\r\n",
          "**Failed** Device type error on 2 line!\r\n",
          "**Failed** Device type error on 2 line!\r\n", kStopFail},
         false,
         2},
        // The last pair fails as any other when the adapter answers it...
        {"last pair refused",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTBL#6:repblock/3"},
         {},
         {"**Failed** Repeat three times error on 4 line!\r\n", kStopFail},
         false,
         4},
        {"last pair of data records unanswered",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTBL#8:garbage/all"},
         [](sim::AdapterConfig&, FirmwarePlan& plan) { plan.recordsAfterInfo = 2; },
         {"**Failed** Reply error on 6 line!\r\n", kStopFail},
         false,
         6},
        // ...but a boot loader may restart on taking the information record
        // and never answer it: finished, unconfirmed.
        {"information record unanswered",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTBL#6:garbage/all"},
         {},
         {"**Failed** Reply error on 4 line!\r\n", kFinished},
         true,
         4,
         true},
        {"information record refused",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTBL#6:repblock/all"},
         {},
         {"**Failed** Repeat three times error on 4 line!\r\n", kStopFail},
         false,
         4},
        {"VTFL refused, empty record taken",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTFL:garbage"},
         {},
         {"Device connection ok!\r\n", kFinished},
         true,
         6},
        {"VTFL and the empty record refused",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {"VTFL:garbage", kEmptyRecordGarbled},
         {},
         {"Device connection ok!\r\n", kFinished},
         true,
         6},
        {"records after the information record are sent",
         kKindBxq3312,
         kBootLoader,
         kKindBxq3312,
         {},
         [](sim::AdapterConfig&, FirmwarePlan& plan) { plan.recordsAfterInfo = 3; },
         {"Device connection ok!\r\n", kFinished},
         true,
         8},
    };
    // Each case runs its own rig with its own firmware file.
    for (const Case& c : cases) {
        Check(c);
    }
}

// Block-download adapters. In "old FS firmware" the other-model adapter's firmware fails as a
// model mismatch.
TEST(BlockDownloadFailures, Table) {
    const Case cases[] = {
        {"adapter of another model", kKindBxq3422, kApp, kKindBxq3322, {}, {}, {kMismatch}},
        {"old FS firmware",
         kKindBxq3322,
         kApp,
         kKindBxq3322,
         {},
         [](sim::AdapterConfig& config, FirmwarePlan&) { config.infoText = "Zentrik FS v2.2.01"; },
         {"\r\n", kMismatch}},
        {"download request refused",
         kKindBxq3422,
         kApp,
         kKindBxq3422,
         {"VTDLBXQ3422:garbage"},
         {},
         {"\r\n", kPowerOn}},
        {"block 1 refused three times",
         kKindBxq3422,
         kApp,
         kKindBxq3422,
         {"VTDLDT:garbage/3"},
         {},
         {"**Failed** Sending error on 1 line!\r\n", kPowerOn, kPowerOn},
         false,
         0},
        // The adapter refused the file's data: download mode ends, and the job fails.
        {"ERR02 from a named model",
         kKindBxq3422,
         kApp,
         kKindBxq3422,
         {"VTDLDT#3:err02"},
         {},
         {"**Failed** File is Invalid!\r\n", kPowerOn, kPowerOn},
         false,
         2},
        {"ERR02 from a boot loader is one failed attempt",
         kKindBxq3422,
         kBootLoader,
         kKindBxq3422,
         {"VTDLDT#3:err02"},
         {},
         {kFinished},
         true,
         5},
        {"end of download not confirmed",
         kKindBxq3425,
         kApp,
         kKindBxq3425,
         {"VTDLED:garbage/3"},
         {},
         {"**Failed** Request stop download fail!\r\n", kPowerOn, kPowerOn},
         false,
         5},
    };
    for (const Case& c : cases) {
        Check(c);
    }
}

// Only RunCase is used here, so the texts and outcome go unchecked. The point is that after ERR02
// the last command sent is VTDLED.
TEST(BlockDownloadFailures, ErrorAfterEndingDownloadModeLeavesTheAdapterRunning) {
    Case c{"ERR02", kKindBxq3422, kApp, kKindBxq3422, {"VTDLDT#2:err02"}, {}, {}};
    Outcome outcome = RunCase(c);
    ASSERT_FALSE(outcome.commands.empty());
    EXPECT_EQ(outcome.commands.back(), "VTDLED") << "download mode is ended, nothing after it";
}

// The model mismatch on a 1101 adapter is reported after "Device connection ok!", with no record
// accepted.
TEST(Download11xxFailures, Table) {
    const Case cases[] = {
        {"adapter of the other model",
         kKindBxq1101,
         kApp,
         kKindBxq1103,
         {},
         {},
         {"Device connection ok!\r\n", kMismatch},
         false,
         0},
        {"first line refused",
         kKindBxq1103,
         kApp,
         kKindBxq1103,
         {"VTDL#1:garbage/3"},
         {},
         {kMismatch},
         false,
         0},
        {"line 3 refused",
         kKindBxq1103,
         kBootLoader,
         kKindBxq1103,
         {"VTDL#3:garbage/3"},
         {},
         {"**Failed** Sending error on 3 line!\r\n"},
         false,
         2},
    };
    for (const Case& c : cases) {
        Check(c);
    }
}

// With restart and idle delays of 60000 ms, the adapter stays silent after the download, yet the
// job must still finish with all 5 records accepted.
TEST(Download11xxFailures, SilentRestartStillFinishes) {
    Case c{"silent restart",
           kKindBxq1103,
           kApp,
           kKindBxq1103,
           {},
           [](sim::AdapterConfig& config, FirmwarePlan&) {
               config.restartMs11xx = 60000;
               config.idleMs11xx = 60000;
           },
           {kFinished},
           true,
           5};
    Check(c);
}

// Each family has one case where the adapter stays silent at the start. The 11xx family reports
// "Device connection ok!" before its power-on text.
TEST(UpdateStartFailures, SilentAdapters) {
    // Each costs the reply limit of one exchange: kept to one per family.
    const Case cases[] = {
        {"line: no answer to ATI",
         kKindBxq3312,
         kApp,
         kKindBxq3312,
         {"ATI:silence"},
         {},
         {kPowerOn}},
        {"33x: no answer to VTVERS",
         kKindBxq3422,
         kApp,
         kKindBxq3422,
         {"VTVERS:silence"},
         {},
         {kPowerOn}},
        {"11xx: no answer to VTVERS",
         kKindBxq1103,
         kApp,
         kKindBxq1103,
         {"VTVERS:silence"},
         {},
         {"Device connection ok!\r\n", kPowerOn}},
    };
    // Cases run one after another, each with a fresh rig.
    for (const Case& c : cases) {
        Check(c);
    }
}

}  // namespace
}  // namespace zentrik::testing
