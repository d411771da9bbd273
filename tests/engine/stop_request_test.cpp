// A stop request (the window closing, Ctrl-C in the command-line tool) ends
// its own engine's download at the next record, as a failure. It holds until
// the engine's next Init, and never reaches another engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "update_fixture.h"

namespace zentrik::testing {
namespace {

using Texts = std::vector<std::string>;

const char kFinished[] = "File download finished!\r\n";
const char kPowerOn[] = "**Failed** Please power on the device again!\r\n";
const char kStopFail[] = "**Failed** Request stop download fail,Upgrade again after power on!\r\n";

// Where the stop is asked for: when the adapter receives the count-th command
// beginning with prefix, or (count 0) before the job starts.
struct StopAt {
    const char* prefix;
    int count;
};

struct JobRun {
    UpdateOutcome outcome = UpdateOutcome::kFailed;
    Texts texts;
    int accepted = 0;
    int sent = 0;  // records a complete download sends
};

sim::AdapterConfig QuickAdapter(DeviceKind kind) {
    sim::AdapterConfig config = sim::ConfigForKind(kind);
    config.state = sim::StartState::BootLoader;
    config.restartMs33x = 50;
    config.restartMs11xx = 50;
    return config;
}

// One update on engine against a new simulated adapter of kind.
JobRun UpdateOn(UpdateEngine& engine, RecordingReporter& reporter, DeviceKind kind, StopAt stop) {
    FirmwarePlan plan = PlanForKind(kind);
    plan.dataRecords = 8;
    FirmwareOnDisk file(WriteFirmware(plan), "stop" + std::to_string(kind));
    auto adapter = std::make_shared<sim::SimulatedAdapter>(QuickAdapter(kind));
    int seen = 0;
    adapter->SetCommandObserver([&](const std::string& command) {
        if (stop.count > 0 && command.compare(0, std::strlen(stop.prefix), stop.prefix) == 0 &&
            ++seen == stop.count) {
            engine.RequestStop();
        }
    });
    if (stop.count == 0 && stop.prefix != nullptr) {
        engine.RequestStop();
    }
    reporter.Clear();
    JobRun run;
    run.outcome = UpdateInProcess(engine, adapter, file.Path());
    run.texts = reporter.Texts();
    run.accepted = static_cast<int>(adapter->AcceptedRecords().size());
    run.sent = static_cast<int>(file.Written().sentRecords.size());
    return run;
}

const StopAt kNoStop = {nullptr, 0};
const StopAt kBeforeTheJob = {"", 0};

class StopRequest : public ::testing::Test {
  protected:
    void SetUp() override { engine.Init(&reporter, &RecordingReporter::Callback); }
    RecordingReporter reporter;
    UpdateEngine engine;
};

TEST_F(StopRequest, EndsEachFamilyAsAFailure) {
    struct Case {
        const char* name;
        DeviceKind kind;
        StopAt stop;
        int accepted;     // the record being sent when the stop came still goes
        Texts lastTexts;  // the job's last reports
    };
    const Case cases[] = {
        {"11xx, at line 3", kKindBxq1103, {"VTDL", 3}, 3, {kPowerOn}},
        {"line, at the second pair", kKindBxq3312, {"VTBL", 3}, 4, {kStopFail}},
        {"line, before the job", kKindBxq3312, kBeforeTheJob, 0, {kStopFail}},
        {"33x, at block 3", kKindBxq3422, {"VTDLDT", 3}, 3, {kPowerOn, kPowerOn}},
        {"33x, before the job", kKindBxq3422, kBeforeTheJob, 0, {kPowerOn, kPowerOn}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Init(&reporter, &RecordingReporter::Callback);
        const JobRun run = UpdateOn(engine, reporter, c.kind, c.stop);
        EXPECT_EQ(run.outcome, UpdateOutcome::kStopped);
        EXPECT_EQ(run.accepted, c.accepted);
        ASSERT_GE(run.texts.size(), c.lastTexts.size()) << Joined(run.texts);
        EXPECT_EQ(Texts(run.texts.end() - static_cast<long>(c.lastTexts.size()), run.texts.end()),
                  c.lastTexts)
            << Joined(run.texts);
        for (const std::string& text : run.texts) {
            EXPECT_NE(text, kFinished);
        }
    }
}

TEST_F(StopRequest, HoldsUntilInitThenTheNextJobRunsToTheEnd) {
    EXPECT_EQ(UpdateOn(engine, reporter, kKindBxq3312, {"VTBL", 3}).outcome,
              UpdateOutcome::kStopped);
    EXPECT_TRUE(engine.StopRequested());

    // Not yet cleared: the next download stops before its first record.
    JobRun held = UpdateOn(engine, reporter, kKindBxq3312, kNoStop);
    EXPECT_EQ(held.outcome, UpdateOutcome::kStopped);
    EXPECT_EQ(held.accepted, 0);

    engine.Init(&reporter, &RecordingReporter::Callback);
    EXPECT_FALSE(engine.StopRequested());
    JobRun fresh = UpdateOn(engine, reporter, kKindBxq3312, kNoStop);
    EXPECT_EQ(fresh.outcome, UpdateOutcome::kFinished);
    EXPECT_EQ(fresh.accepted, fresh.sent);
    ASSERT_FALSE(fresh.texts.empty());
    EXPECT_EQ(fresh.texts.back(), kFinished);
}

TEST_F(StopRequest, ReachesOnlyItsOwnEngine) {
    RecordingReporter otherReporter;
    UpdateEngine other;
    other.Init(&otherReporter, &RecordingReporter::Callback);

    EXPECT_EQ(UpdateOn(engine, reporter, kKindBxq1103, {"VTDL", 2}).outcome,
              UpdateOutcome::kStopped);
    // The first engine's request is still standing while the other one works.
    ASSERT_TRUE(engine.StopRequested());
    EXPECT_FALSE(other.StopRequested());
    for (DeviceKind kind : {kKindBxq1103, kKindBxq3312, kKindBxq3422}) {
        SCOPED_TRACE(kind);
        JobRun run = UpdateOn(other, otherReporter, kind, kNoStop);
        EXPECT_EQ(run.outcome, UpdateOutcome::kFinished) << Joined(run.texts);
        EXPECT_EQ(run.accepted, run.sent);
    }
}

}  // namespace
}  // namespace zentrik::testing
