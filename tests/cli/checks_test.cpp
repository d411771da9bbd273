// The decisions the tools take from their input: which LINKs are usage
// errors, which registry data names a COM port, the exit code of a job, and
// which engines a stop request reaches.
#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "cli/job_outcome.h"
#include "cli/link_check.h"
#include "cli/port_list.h"
#include "cli/stop_targets.h"

namespace zentrik::cli {
namespace {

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
        const LinkCheck check = CheckLink(c.link);
        EXPECT_EQ(check.ok, c.verdict == kGood) << c.link;
        EXPECT_EQ(check.engineRefuses, c.verdict == kEngineRefuses) << c.link;
        EXPECT_EQ(check.reason.empty(), c.verdict == kGood) << c.link;
        EXPECT_EQ(check.reason.find('\n'), std::string::npos) << c.link;
    }
}

TEST(ComPortNumberTest, TakesComAndANumberFrom1To256) {
    struct Case {
        const char* data;
        int number;
    } cases[] = {
        {"COM3", 3},
        {"COM03", 3},
        {"COM1", 1},
        {"COM256", 256},
        {"COM0", 0},
        {"COM257", 0},
        {"COM 5", 5},
        {"COM+7", 7},
        {"COM-3", 0},
        {"COM12abc", 12},
        {"com3", 0},
        {"COM", 0},
        {"COMx", 0},
        {"LPT1", 0},
        {"\\Device\\Serial0", 0},
        {"COM99999999999999999999", 0},
        {"COM000000000000000000001", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComPortNumber(c.data), c.number) << c.data;
    }
}

TEST(JobOutcomeTest, ExitCodeFollowsTheJobsResultAndTheStopRequest) {
    struct UpdateCase {
        UpdateOutcome outcome;
        bool stopped;
        int exitCode;
    } updates[] = {
        {UpdateOutcome::kFinished, false, kExitSuccess},
        // The last record got through before the stop was seen.
        {UpdateOutcome::kFinished, true, kExitJobFailed},
        {UpdateOutcome::kFailed, false, kExitJobFailed},
        {UpdateOutcome::kStopped, true, kExitJobFailed},
    };
    for (const UpdateCase& c : updates) {
        EXPECT_EQ(ExitCodeAfterUpdate(c.outcome, c.stopped), c.exitCode)
            << static_cast<int>(c.outcome) << " " << c.stopped;
    }
    struct ReadCase {
        int shown;
        bool stopped;
        int exitCode;
    } reads[] = {
        {2, false, kExitSuccess},
        {1, false, kExitSuccess},
        {0, false, kExitJobFailed},
        {2, true, kExitJobFailed},
    };
    for (const ReadCase& c : reads) {
        EXPECT_EQ(ExitCodeAfterRead(c.shown, c.stopped), c.exitCode) << c.shown << " " << c.stopped;
    }
}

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

}  // namespace
}  // namespace zentrik::cli
