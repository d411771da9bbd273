// The decisions the tools take from their input: which LINKs are usage
// errors, which registry data names a COM port, how a job ended and the exit
// code of a run, which engines a stop request reaches, and whether the
// adapter runs the file's version.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/exit_status.h"
#include "cli/link_check.h"
#include "cli/results_file.h"
#include "cli/run_summary.h"
#include "cli/stop_targets.h"
#include "cli/version_check.h"

namespace zentrik::cli {
namespace {

// CheckLink sorts a LINK three ways. Some are good. Some the engine refuses outright: a scheme
// other than lowercase com or tcp, no ":number" part, or an extra '|' before the colon. The rest
// have the engine's shape but are refused here: an empty device or address, a baud rate that is
// not a positive number fitting an int, a TCP port outside 1 to 65535, or more text after the
// number, which covers a device path holding colons.
TEST(LinkCheckTest, SortsLinksIntoGoodEngineRefusedAndRefusedHere) {
    enum Verdict { kGood, kEngineRefuses, kRefusedHere };
    struct Case {
        const char* link;
        Verdict verdict;
    } cases[] = {
        {"com|COM3:115200", kGood},
        {"com|/dev/ttyUSB0:2000000", kGood},
        {"tcp|192.168.0.10:35000", kGood},
        {"tcp|127.0.0.1:65535", kGood},
        {"com|COM3", kEngineRefuses},
        {"com|", kEngineRefuses},
        {"", kEngineRefuses},
        {"COM|COM3:9600", kEngineRefuses},
        {"usb|COM3:9600", kEngineRefuses},
        {"tcp|10.0.0.1", kEngineRefuses},
        {"com|COM3|x:115200", kEngineRefuses},
        {"|com|COM3:9600", kEngineRefuses},
        {"com|COM3:", kRefusedHere},
        {"com|:115200", kRefusedHere},
        {"com|COM3:fast", kRefusedHere},
        {"com|COM3:-9600", kRefusedHere},
        {"com|COM3:0", kRefusedHere},
        {"com|COM3:2147483648", kRefusedHere},
        {"com|COM3:99999999999999999999", kRefusedHere},
        {"com|COM3:115200:x", kRefusedHere},
        {"com|/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:115200", kRefusedHere},
        {"tcp|192.168.0.10:35000|extra", kRefusedHere},
        {"tcp|192.168.0.10:65536", kRefusedHere},
        {"tcp|192.168.0.10:0", kRefusedHere},
        {"tcp|:35000", kRefusedHere},
    };
    for (const Case& c : cases) {
        const CheckedLink check = CheckLink(c.link);
        EXPECT_EQ(check.ok, c.verdict == kGood) << c.link;
        EXPECT_EQ(check.engineRefuses, c.verdict == kEngineRefuses) << c.link;
        // A reason is given exactly when the LINK is not good.
        EXPECT_EQ(check.reason.empty(), c.verdict == kGood) << c.link;
        // The reason must stay on one line of output.
        EXPECT_EQ(check.reason.find('\n'), std::string::npos) << c.link;
    }
}

// A checked LINK carries what the run opens and shows.
TEST(LinkCheckTest, CarriesItsTextAndSettings) {
    // The device and the number are split at the colon before the rate, so "/dev/ttyUSB0" and
    // 2000000 come back apart.
    const CheckedLink serial = CheckLink("com|/dev/ttyUSB0:2000000");
    EXPECT_EQ(serial.text, "com|/dev/ttyUSB0:2000000");
    EXPECT_TRUE(serial.Serial());
    EXPECT_EQ(serial.parsed.settings.serial.device, "/dev/ttyUSB0");
    EXPECT_EQ(serial.parsed.settings.serial.baudRate, 2000000);
    const CheckedLink tcp = CheckLink("tcp|192.168.0.10:35000");
    EXPECT_FALSE(tcp.Serial());
    EXPECT_EQ(tcp.parsed.settings.tcp.address, "192.168.0.10");
    EXPECT_EQ(tcp.parsed.settings.tcp.port, 35000);
}

// A stop request turns a finished update into a stopped one but leaves a failed update failed. A
// read that showed nothing has failed, and a stop outranks a read that did show something. A
// stopped job exits as failed. An unopened link takes its exit code from the failure: kCannotOpen
// gives kExitLinkFailed and kPathTooLong gives kExitUsage.
TEST(JobOutcomeTest, EndAndExitCodeFollowTheJobsResultAndTheStopRequest) {
    struct UpdateCase {
        UpdateOutcome outcome;
        bool stopped;
        LinkEnd end;
    } updates[] = {
        {UpdateOutcome::kFinished, false, LinkEnd::kFinished},
        // The last record got through before the stop was seen.
        {UpdateOutcome::kFinished, true, LinkEnd::kStopped},
        {UpdateOutcome::kFailed, false, LinkEnd::kFailed},
        {UpdateOutcome::kFailed, true, LinkEnd::kFailed},
        {UpdateOutcome::kStopped, true, LinkEnd::kStopped},
    };
    for (const UpdateCase& c : updates) {
        EXPECT_EQ(EndOfUpdate(c.outcome, c.stopped), c.end)
            << static_cast<int>(c.outcome) << " " << c.stopped;
    }
    struct ReadCase {
        int shown;
        bool stopped;
        LinkEnd end;
    } reads[] = {
        {2, false, LinkEnd::kFinished},
        {1, false, LinkEnd::kFinished},
        {0, false, LinkEnd::kFailed},
        {2, true, LinkEnd::kStopped},
    };
    for (const ReadCase& c : reads) {
        EXPECT_EQ(EndOfRead(ReadOutcome{c.shown, c.stopped}), c.end) << c.shown << " " << c.stopped;
    }
    struct ExitCase {
        LinkEnd end;
        LinkFailure failure;
        int exitCode;
    } exits[] = {
        {LinkEnd::kFinished, LinkFailure::kNone, kExitSuccess},
        {LinkEnd::kFailed, LinkFailure::kNone, kExitJobFailed},
        {LinkEnd::kStopped, LinkFailure::kNone, kExitJobFailed},
        {LinkEnd::kNotOpened, LinkFailure::kCannotOpen, kExitLinkFailed},
        {LinkEnd::kNotOpened, LinkFailure::kPathTooLong, kExitUsage},
    };
    for (const ExitCase& c : exits) {
        EXPECT_EQ(ExitCodeForEnd(c.end, c.failure), c.exitCode) << LinkEndWord(c.end);
    }
}

// CombinedExitCode ranks the codes as usage, then job failed, then link failed, then success. For
// example, {link failed, job failed, success} gives job failed, and an empty list gives success.
TEST(RunSummaryTest, OneExitCodeForTheRunPutsFailedJobsBeforeUnopenedLinks) {
    struct Case {
        std::vector<int> codes;
        int exitCode;
    } cases[] = {
        {{kExitSuccess, kExitSuccess, kExitSuccess}, kExitSuccess},
        {{kExitSuccess, kExitLinkFailed, kExitSuccess}, kExitLinkFailed},
        {{kExitLinkFailed, kExitJobFailed, kExitSuccess}, kExitJobFailed},
        {{kExitJobFailed, kExitUsage}, kExitUsage},
        {{}, kExitSuccess},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombinedExitCode(c.codes), c.exitCode);
    }
}

// Only malformed input or a path that is too long counts as a usage error; failing to open a link
// and finding no free slot count as link failures.
TEST(JobOutcomeTest, LinkFailuresAreUsageErrorsOnlyWhenTheInputIsAtFault) {
    struct Case {
        LinkFailure failure;
        int exitCode;
        const char* reason;
    } cases[] = {
        {LinkFailure::kMalformedConnection, kExitUsage, "LINK was refused as malformed"},
        {LinkFailure::kPathTooLong, kExitUsage, "FILE's path is too long for a link slot"},
        {LinkFailure::kCannotOpen, kExitLinkFailed, "the link could not be opened"},
        {LinkFailure::kNoFreeSlot, kExitLinkFailed, "no link slot is free"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExitCodeForLinkFailure(c.failure), c.exitCode) << c.reason;
        EXPECT_STREQ(DescribeLinkFailure(c.failure), c.reason);
    }
}

// A Member registers its engine with the targets for the Member's lifetime. StopAll reaches only
// the engines registered at that moment, and the request stays set, so an engine that joins later
// is stopped as it joins.
TEST(StopTargetsTest, ReachesEveryEngineAddedBeforeOrAfterTheRequest) {
    StopTargets targets;
    UpdateEngine early;
    UpdateEngine gone;
    UpdateEngine outside;
    StopTargets::Member earlyMember(targets, early);
    { StopTargets::Member goneMember(targets, gone); }
    EXPECT_FALSE(targets.Requested());
    targets.StopAll();
    EXPECT_TRUE(targets.Requested());
    EXPECT_TRUE(early.StopRequested());
    EXPECT_FALSE(gone.StopRequested()) << "left before the request";
    EXPECT_FALSE(outside.StopRequested());

    UpdateEngine late;
    StopTargets::Member lateMember(targets, late);
    EXPECT_TRUE(late.StopRequested()) << "a request made while a job is set up is kept";
}

// WaitForStop returns false when its time runs out and true once a stop is requested. Because the
// request stays, a later 0 ms wait returns true at once.
TEST(StopTargetsTest, AWaitEndsAtTheRequestOrAfterItsTime) {
    StopTargets targets;
    EXPECT_FALSE(targets.WaitForStop(1));
    std::thread requester([&targets] { targets.StopAll(); });
    // Generous: the request ends the wait long before this.
    EXPECT_TRUE(targets.WaitForStop(60000));
    requester.join();
    EXPECT_TRUE(targets.WaitForStop(0)) << "a request stays";
}

// Builds an adapter's version report for the cases below; snprintf cuts the text to the buffer and
// ends it with a NUL.
AdapterVersion Reported(const char* text, bool recognised, int number) {
    AdapterVersion version;
    std::snprintf(version.text, sizeof version.text, "%s", text);
    version.recognised = recognised;
    version.number = number;
    return version;
}

// With file version 4006, only a recognised reply with number 4006 verifies. An unrecognised but
// non-empty reply is quoted in the failure line, and an empty reply is reported as no version
// told.
TEST(VersionCheckTest, OnlyTheFilesVersionNumberVerifies) {
    FirmwareFacts file;
    file.family = kFamilyLine;
    file.hasVersion = true;
    file.version = 4006;
    struct Case {
        AdapterVersion adapter;
        bool verified;
        const char* line;
    } cases[] = {
        {Reported("KeloXX V4.0.06", true, 4006), true,
         "Verified: the adapter runs version 4006 (\"KeloXX V4.0.06\"), the file's version."},
        {Reported("KeloXX V4.0.05", true, 4005), false,
         "**Failed** Verification: the adapter runs version 4005 (\"KeloXX V4.0.05\"), not the "
         "file's 4006!"},
        {Reported("?", false, 0), false,
         "**Failed** Verification: the adapter's version reply \"?\" names no version of the "
         "file's model!"},
        {Reported("", false, 0), false,
         "**Failed** Verification: the adapter did not tell its version after the update!"},
    };
    for (const Case& c : cases) {
        const VersionVerdict verdict = JudgeVersion(c.adapter, file);
        EXPECT_EQ(verdict.verified, c.verified) << c.adapter.text;
        EXPECT_EQ(verdict.line, c.line);
    }
}

// This file's hasVersion is left unset, so a recognised reply that names the file's model verifies
// without comparing numbers, while an unrecognised reply fails.
TEST(VersionCheckTest, AFileThatNamesNoVersionIsVerifiedByItsModel) {
    FirmwareFacts file;
    file.family = kFamily11xx;
    file.kind = kKindBxq1103;
    const VersionVerdict named = JudgeVersion(Reported("BXQ1103 V1.0.1", true, 101), file);
    EXPECT_TRUE(named.verified);
    EXPECT_EQ(named.line,
              "Verified: the adapter names the file's model (\"BXQ1103 V1.0.1\"); the file names "
              "no version.");
    const VersionVerdict other = JudgeVersion(Reported("BXQ1101 V1.0.1", false, 0), file);
    EXPECT_FALSE(other.verified);
    EXPECT_EQ(other.line,
              "**Failed** Verification: the adapter's version reply \"BXQ1101 V1.0.1\" names no "
              "version of the file's model!");
}

// CsvField quotes a field holding a comma, a quote or a leading space, and doubles any quote
// inside it. It writes CR, LF and bytes of 0x80 and above as \xHH. It prefixes a leading '=', '+',
// '-' or '@' with an apostrophe and then still quotes if a comma or quote needs it, so "=1,2"
// becomes "'=1,2" in quotes.
TEST(ResultsFileTest, FieldsStayInTheirColumnsAndOnTheirLine) {
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {"KeloXX V4.0.06", "KeloXX V4.0.06"},
        {"", ""},
        {"**Failed** Request stop download fail,Upgrade again after power on!",
         "\"**Failed** Request stop download fail,Upgrade again after power on!\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"V1\r\n=cmd", "V1\\x0D\\x0A=cmd"},
        {"\xff", "\\xFF"},
        {" padded", "\" padded\""},
        // What a spreadsheet would run as a formula is shown as text.
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=1,2", "\"'=1,2\""},
        {"a=1", "a=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
    }
}

}  // namespace
}  // namespace zentrik::cli
