/*
 * Tests VersionGate. For each device kind, the gate sends one version query, reads the name and
 * version in the reply, and decides whether a firmware file of a given version may be written,
 * reporting the one text each case expects, if any. RunGate puts a ScriptedPort behind a
 * CommandLink and scripts at most one reply. It then runs the gate inside a Job whose reporter
 * records texts, and returns the decision, the texts and the bytes written. ExpectGate runs a
 * table through RunGate and checks that only the kind's query went out. VersionNumber, which turns
 * a version text into an integer, is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/identification.h"
#include "engine/job.h"
#include "engine/version_number.h"
#include "legacy/legacy_product_line.h"
#include "support/recording_reporter.h"
#include "support/scripted_port.h"

namespace zentrik {
namespace {

// Refusal texts are compared byte for byte, line endings included.
const char kHigher[] =
    "The device firmware version number is higher, please use the latest firmware file.!\r\n";
const char kNoUpgrade[] = "There is no upgrade function for this product!\r\n";
const char kTooOld[] =
    "This product is too old, please contact the \r\n"
    "technical team for assistance in upgrading: \r\n"
    "[support@zentrik-diag.example].\r\n";

struct GateCase {
    const char* reply;  // the adapter's answer after its echo; null: silent
    // The firmware file's version as an integer, set against the number read from the reply.
    int fileVersion;
    bool allowed;
    const char* text;  // the one text reported, or null
};

struct Outcome {
    // What VersionGate returned for the case.
    bool allowed;
    std::vector<std::string> texts;
    // Every write the gate made to the port, so a test can tell which query was sent or whether
    // none was.
    std::vector<std::string> writes;
};

Outcome RunGate(DeviceKind kind, const GateCase& c, const ProductLine& product = MainProductLine(),
                bool echo = true) {
    ScriptedPort port;
    CommandLink channel(port);
    port.SetEcho(echo);
    if (c.reply != nullptr) {
        // One reply is scripted under an empty pattern, so it serves whichever query the gate
        // sends. It is framed with two carriage returns and a prompt, as the simulated adapter
        // frames its answers. With a null reply nothing is scripted and the port stays silent.
        port.On("", std::string(c.reply) + "\r\r>");
    }
    Outcome outcome;
    testing::RecordingReporter recorder;
    // The reporter is a plain callback plus a context pointer, here the recorder that collects
    // each reported text.
    Job job(channel, Reporter{&testing::RecordingReporter::Callback, &recorder}, product);
    outcome.allowed = VersionGate(job, kind, c.fileVersion);
    outcome.texts = recorder.Texts();
    outcome.writes = port.Writes();
    return outcome;
}

void ExpectGate(DeviceKind kind, const char* query, const std::vector<GateCase>& cases,
                const ProductLine& product = MainProductLine()) {
    for (const GateCase& c : cases) {
        SCOPED_TRACE(std::string(c.reply != nullptr ? c.reply : "(silent)") + " file " +
                     std::to_string(c.fileVersion));
        Outcome outcome = RunGate(kind, c, product);
        EXPECT_EQ(outcome.allowed, c.allowed);
        std::vector<std::string> texts;
        if (c.text != nullptr) {
            texts.push_back(c.text);
        }
        EXPECT_EQ(outcome.texts, texts);
        // Each case must write exactly its kind's query, carriage return included, and nothing
        // else.
        EXPECT_EQ(outcome.writes, std::vector<std::string>{query});
    }
}

TEST(VersionGate, Kind0KeloPro) {
    const char* upgrade = "Please upgrade to version KeloPro_V4.0.0X first!\r\n";
    // In this kind's reply a final 'X' reads as 5, so V4.0.0X gives 4005, the same as V4.0.05. A
    // device at 3.9.99 takes files up to 4005 but must first be upgraded for 4006. The short-named
    // old generation is refused as too old whatever the file. A VTI-style name is not this query's
    // answer and is refused without text, and so is silence.
    ExpectGate(kKindKelo03, "VTVERS\r",
               {
                   {"KeloXX V4.0.0X", 4006, true, nullptr},  // 'X' reads as 5: at the threshold
                   {"KeloXX V4.0.0X", 4005, false, kHigher},
                   {"KeloXX V4.0.05", 4006, true, nullptr},
                   {"KeloXX V4.1.00", 4005, false, kHigher},
                   {"KeloXX V3.9.99", 4006, false, upgrade},
                   {"KeloXX V3.9.99", 4005, true, nullptr},
                   {"KeloXX V3.9.99", 1000, true, nullptr},
                   {"Kelo V3.0.01", 4006, false, kTooOld},
                   {"Kelo V3.0.01", 3000, false, kTooOld},
                   {"KeloPro v4.0.05", 4006, false, nullptr},  // not this query's answer
                   {nullptr, 4006, false, nullptr},
               });
}

// All three accepted name heads take a file when the version allows it, and a fourth model's name
// is refused without text. Here a final 'X' reads as 9: v2.2.2X gives 2229, and a file of 2229 is
// then refused as not newer. A device at 2.2.15 takes 2229 but must be upgraded before 2230.
TEST(VersionGate, Kind1AcceptsItsThreeNames) {
    const char* upgrade = "Please upgrade to version Zentrik_MC_V2.2.2X first!\r\n";
    ExpectGate(kKindBxq3313, "VTI\r",
               {
                   {"Q_Tern01 v2.2.29", 2230, true, nullptr},
                   {"Q_Tern01 v2.2.15", 2230, false, upgrade},
                   {"Zentrik MC v2.2.15", 2229, true, nullptr},
                   {"Zentrik MC v2.2.2X", 2229, false, kHigher},  // 'X' reads as 9
                   {"Zentrik-MC v2.2.30", 2230, true, nullptr},
                   {"Zentrik-MC v2.2.15", 2230, false, upgrade},
                   {"Zentrik BM v2.2.29", 2230, false, nullptr},
                   {nullptr, 2230, false, nullptr},
               });
}

// The legacy product line refuses the dashed name that the main line accepts. It keeps the
// undashed name and the other head, and a 2229 file still goes onto a 2.2.15 device.
TEST(VersionGate, Kind1OlderLineRefusesDashedName) {
    ExpectGate(kKindBxq3313, "VTI\r",
               {
                   {"Zentrik-MC v2.2.30", 2230, false, nullptr},
                   {"Zentrik MC v2.2.30", 2230, true, nullptr},
                   {"Q_Tern01 v2.2.15", 2229, true, nullptr},
               },
               LegacyProductLine());
}

// v2.2.2X reads as 2229, so file 2229 is refused as not newer and 2230 is taken. A device at
// 2.1.00 (2100) takes a 2100 file but needs the upgrade before 2230. Another model's reply is
// refused without text.
TEST(VersionGate, Kind2ZentrikBm) {
    const char* upgrade = "Please upgrade to version Zentrik_BM_V2.2.2X first!\r\n";
    ExpectGate(kKindBxq3311, "VTI\r",
               {
                   {"Zentrik BM v2.2.2X", 2229, false, kHigher},
                   {"Zentrik BM v2.2.2X", 2230, true, nullptr},
                   {"Zentrik BM v2.1.00", 2230, false, upgrade},
                   {"Zentrik BM v2.1.00", 2100, true, nullptr},
                   {"Zentrik FD v2.2.30", 2230, false, nullptr},
               });
}

// Device and file both at 2229 is refused as not newer. 2.2.28 (2228) takes 2229, and 2.2.15 takes
// 2229 but not 2230.
TEST(VersionGate, Kind3ZentrikFd) {
    const char* upgrade = "Please upgrade to version Zentrik_FD_V2.2.2X first!\r\n";
    ExpectGate(kKindBxq3312, "VTI\r",
               {
                   {"Zentrik FD v2.2.29", 2229, false, kHigher},  // both at the threshold
                   {"Zentrik FD v2.2.15", 2230, false, upgrade},
                   {"Zentrik FD v2.2.15", 2229, true, nullptr},
                   {"Zentrik FD v2.2.2X", 2230, true, nullptr},
                   {"Zentrik FD v2.2.2X", 2229, false, kHigher},
                   {"Zentrik FD v2.2.28", 2229, true, nullptr},
                   {"Zentrik MC v2.2.30", 2230, false, nullptr},
               });
}

TEST(VersionGate, Kind4KeloBasicNeedsTheNewGeneration) {
    // A device below the 4.x generation gets the no-upgrade text whatever the file, and unlike the
    // other kinds a silent adapter gets it too. At 4.0.05, a 4006 file is taken and a 4005 one is
    // refused as not newer.
    ExpectGate(kKindKelo01, "VTVERS\r",
               {
                   {"KeloXX V3.9.99", 9999, false, kNoUpgrade},
                   {"KeloXX V3.9.99", 1000, false, kNoUpgrade},
                   {"KeloXX V4.0.05", 4006, true, nullptr},
                   {"KeloXX V4.0.05", 4005, false, kHigher},
                   {"KeloXX V4.0.0X", 4006, true, nullptr},
                   {"Kelo V3.0.01", 4006, false, kNoUpgrade},
                   {nullptr, 4006, false, kNoUpgrade},
               });
}

TEST(VersionGate, OtherKindsAskNothing) {
    // Kinds outside 0 to 4, including -1 and 255 forced into the enum, send no query, report
    // nothing and are refused.
    for (int kind : {-1, 5, 6, 7, 8, 9, 10, 255}) {
        Outcome outcome = RunGate(static_cast<DeviceKind>(kind),
                                  GateCase{"KeloXX V4.0.05", 4006, false, nullptr});
        EXPECT_FALSE(outcome.allowed) << kind;
        EXPECT_TRUE(outcome.writes.empty()) << kind;
        EXPECT_TRUE(outcome.texts.empty()) << kind;
    }
}

// Without the echo the version after the product head is still the one read.
TEST(VersionGate, AdapterWithoutEcho) {
    // Reply 4.0.05 (4005) against file 4005 gives the same refusal with echo off as with echo on.
    Outcome outcome = RunGate(kKindKelo03, GateCase{"KeloXX V4.0.05", 4005, false, nullptr},
                              MainProductLine(), false);
    EXPECT_FALSE(outcome.allowed);
    EXPECT_EQ(outcome.texts, std::vector<std::string>{kHigher});
}

TEST(VersionNumber, ReadsVersionTexts) {
    struct Case {
        const char* text;
        char xDigit;
        int expected;
    };
    // Dots are skipped and digits join: 4.0.05 gives 4005. A final 'X' becomes xDigit, and a
    // trailing '>' is dropped before that test. An 'X' that is not last ends the reading, as with
    // "2X2" giving 2 and "2.2.2X " giving 222. A null xDigit adds nothing, as with "2X" giving 2.
    // A leading blank is skipped, a minus sign is kept, text with no digits gives 0, and overflow
    // clamps to the int limits.
    const Case cases[] = {
        {"4.0.05", '5', 4005},
        {"2.2.29", '9', 2229},
        {"2.2.2X", '9', 2229},
        {"4.0.0X", '5', 4005},
        {"2.2.2X>", '9', 2229},  // '>' goes first, so the 'X' is last
        {"2.2.2X ", '9', 222},   // a trailing blank: the 'X' is not last
        {"2X2", '9', 2},
        {"X", '5', 5},
        {"2X", '\0', 2},
        {"", '9', 0},
        {"abc", '9', 0},
        {" 12.3", '9', 123},
        {"-1.5", '9', -15},
        {"99999999999999999999", '9', 2147483647},
        {"-99999999999999999999", '9', -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionNumber(c.text, c.xDigit), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace zentrik
