// The decisions the tools take from their input: which LINKs are usage
// errors, which registry data names a COM port, and the exit code of a job.
#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "cli/job_outcome.h"
#include "cli/link_check.h"
#include "cli/port_list.h"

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

TEST(JobOutcomeTest, ExitCodeFollowsTheReportedTextsAndTheStopFlag) {
    struct Case {
        JobKind kind;
        const char* texts[3];
        bool stopped;
        int exitCode;
    } cases[] = {
        {JobKind::kUpdate, {"Port is opened!\r\n", "File download finished!\r\n"}, false, 0},
        {JobKind::kUpdate, {"Port is opened!\r\n", "File download finished!\r\n"}, true, 1},
        {JobKind::kUpdate, {"**Failed** File is Invalid!\r\n"}, false, 1},
        // Only the exact text counts.
        {JobKind::kUpdate, {"File download finished!"}, false, 1},
        {JobKind::kUpdate, {"device version:", "V1", "\r\n"}, false, 1},
        {JobKind::kReadVersions, {"device version:", "V1", "\r\n"}, false, 0},
        {JobKind::kReadVersions, {"Adapter version:", "v2", "\r\n"}, false, 0},
        {JobKind::kReadVersions, {"Adapter version:", "v2", "\r\n"}, true, 1},
        {JobKind::kReadVersions, {"Port is opened!\r\n"}, false, 1},
    };
    for (const Case& c : cases) {
        JobOutcome outcome;
        for (const char* text : c.texts) {
            if (text != nullptr) {
                outcome.Note(text);
            }
        }
        EXPECT_EQ(ExitCodeAfterJob(c.kind, outcome, c.stopped), c.exitCode) << c.texts[0];
    }
}

}  // namespace
}  // namespace zentrik::cli
