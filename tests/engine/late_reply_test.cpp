// A reply that comes after its limit must never be taken as the answer to a
// later command, up to the engine's horizon for late replies. Each case: one
// record is taken but answered late, the engine's retry of it is answered at
// once, and the next record is not answered (once, or never). Without care,
// the late answer lands in that record's wait and the download "finishes"
// without it. Every case, at every lateness, must end with the family's
// failure texts, or finish with every record held.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/device_table.h"
#include "engine/exchange_limits.h"
#include "legacy/legacy_product_line.h"
#include "sim/fault.h"
#include "update_fixture.h"

namespace zentrik::testing {
namespace {

using Texts = std::vector<std::string>;

const char kFinished[] = "File download finished!\r\n";
const char kPowerOn[] = "**Failed** Please power on the device again!\r\n";

// How long after its limit ran out the reply comes: half the limit (the
// retry's answer comes first), one and a half (later than the line stays
// quiet for), and just within the horizon.
enum class Lateness { kHalfLimit, kOneAndAHalfLimits, kNearHorizon };

int LateByMs(Lateness lateness, int limitMs) {
    switch (lateness) {
        case Lateness::kHalfLimit:
            return limitMs / 2;
        case Lateness::kOneAndAHalfLimits:
            return limitMs * 3 / 2;
        case Lateness::kNearHorizon:
            break;
    }
    return kLateReplyHorizonMs - 1000;
}

const char* LatenessName(Lateness lateness) {
    static const char* const kNames[] = {"limit/2 late", "1.5 limits late", "near the horizon"};
    return kNames[static_cast<int>(lateness)];
}

struct Case {
    const char* name;
    int kind;
    bool olderLine;       // the older product line's engine
    const char* command;  // that carries each record
    int limitMs;          // the family's reply limit for a record
    int lateRecord;       // 0-based index into the records a complete download sends
    int silentCount;      // sends of the next record that get no answer; kEveryTime: all
    Texts failures;       // every "**Failed** " text, in order
    bool finished;
};

struct Outcome {
    Texts texts;
    std::vector<std::string> sent;  // what a complete download sends
    std::vector<std::string> held;  // what the adapter took
};

sim::Fault FaultOn(const std::string& prefix, const std::string& action, int count) {
    sim::Fault fault;
    std::string error;
    EXPECT_TRUE(sim::ParseFault(prefix + ":" + action, fault, error)) << error;
    fault.count = count;
    return fault;
}

Outcome RunCase(const Case& c, Lateness lateness) {
    FirmwarePlan plan = PlanForKind(c.kind);
    plan.dataRecords = 9;
    const WrittenFirmware written = WriteFirmware(plan);
    sim::AdapterConfig config = sim::ConfigForKind(c.kind);
    config.restartMs33x = 50;
    config.restartMs11xx = 20;
    config.expectedLines11xx = static_cast<int>(written.sentRecords.size());
    const std::string late = c.command + written.sentRecords[c.lateRecord];
    const std::string next = c.command + written.sentRecords[c.lateRecord + 1];
    config.faults = {
        FaultOn(late, "delay=" + std::to_string(c.limitMs + LateByMs(lateness, c.limitMs)), 1),
        FaultOn(next, "silence", c.silentCount)};
    FirmwareOnDisk file(written,
                        std::string(c.name) + "-" + std::to_string(static_cast<int>(lateness)));
    std::unique_ptr<UpdateEngine> engine;
    if (c.olderLine) {
        engine = std::make_unique<UpdateEngine>(LegacyProductLine());
    }
    EngineWithAdapter rig(config, std::move(engine));
    Outcome outcome;
    outcome.sent = written.sentRecords;
    if (rig.Open(Link::InProcess, file.Path())) {
        rig.RunUpdate();
    }
    outcome.texts = rig.Texts();
    outcome.held = rig.Adapter().AcceptedRecords();
    return outcome;
}

Texts FailureTexts(const Texts& texts) {
    Texts failures;
    for (const std::string& text : texts) {
        if (text.compare(0, 11, "**Failed** ") == 0) {
            failures.push_back(text);
        }
    }
    return failures;
}

bool Has(const Texts& texts, const std::string& text) {
    for (const std::string& t : texts) {
        if (t == text) {
            return true;
        }
    }
    return false;
}

TEST(LateReply, NeverAnswersALaterRecord) {
    const Case cases[] = {
        // The 33x sequence as first seen: block 5 late, block 6 silent.
        {"33x block 6 silent once", kKindBxq3422, false, "VTDLDT", 5000, 4, 1, {}, true},
        {"33x block 6 never answered",
         kKindBxq3422,
         false,
         "VTDLDT",
         5000,
         4,
         sim::kEveryTime,
         {"**Failed** Sending error on 6 line!\r\n", kPowerOn, kPowerOn},
         false},
        // Line: record B of pair 2 late, record B of pair 3 silent.
        {"line pair 3 silent once", kKindKelo03, false, "VTBL", 2000, 3, 1, {}, true},
        // Pair 3 fails one attempt and is sent again from record A.
        {"line pair 3 silent for three sends",
         kKindKelo03,
         false,
         "VTBL",
         2000,
         3,
         3,
         {"**Failed** Sending error on 4 line!\r\n"},
         true},
        {"older line pair 3 silent once", kKindKelo01, true, "VTBL", 2000, 3, 1, {}, true},
        {"11xx line 4 silent once", kKindBxq1103, false, "VTDL", 2000, 2, 1, {}, true},
        {"11xx line 4 never answered",
         kKindBxq1103,
         false,
         "VTDL",
         2000,
         2,
         sim::kEveryTime,
         {"**Failed** Sending error on 4 line!\r\n"},
         false},
    };
    const Lateness latenesses[] = {Lateness::kHalfLimit, Lateness::kOneAndAHalfLimits,
                                   Lateness::kNearHorizon};
    // Each case waits out reply limits and horizons; they run side by side.
    struct Started {
        const Case* c;
        Lateness lateness;
        std::future<Outcome> outcome;
    };
    std::vector<Started> runs;
    for (const Case& c : cases) {
        for (Lateness lateness : latenesses) {
            runs.push_back({&c, lateness, std::async(std::launch::async, RunCase, c, lateness)});
        }
    }
    for (Started& run : runs) {
        const Case& c = *run.c;
        const Outcome outcome = run.outcome.get();
        SCOPED_TRACE(std::string(c.name) + ", " + LatenessName(run.lateness) + ": " +
                     Joined(outcome.texts));
        EXPECT_EQ(FailureTexts(outcome.texts), c.failures);
        EXPECT_EQ(Has(outcome.texts, kFinished), c.finished);
        const std::set<std::string> held(outcome.held.begin(), outcome.held.end());
        const std::set<std::string> sent(outcome.sent.begin(), outcome.sent.end());
        std::vector<int> missing;  // 1-based, as the texts count
        for (size_t r = 0; r < outcome.sent.size(); ++r) {
            if (held.count(outcome.sent[r]) == 0) {
                missing.push_back(static_cast<int>(r) + 1);
            }
        }
        bool foreign = false;
        for (const std::string& record : held) {
            foreign = foreign || sent.count(record) == 0;
        }
        EXPECT_FALSE(foreign) << "the adapter took something no download sends";
        if (c.finished) {
            EXPECT_EQ(missing, std::vector<int>{}) << "finished only with every record held";
        } else {
            EXPECT_TRUE(!missing.empty() && missing.front() == c.lateRecord + 2)
                << "the silent record was never taken";
        }
    }
}

}  // namespace
}  // namespace zentrik::testing
