// Fault injection: the text syntax, and what each fault does to the
// conversation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter_driver.h"
#include "sim/firmware_writer.h"

namespace zentrik::sim {
namespace {

using testing::AdapterDriver;
using testing::BootLoaderConfig;

// Each text is parsed and every Fault field is compared. The table shows the syntax: a prefix, an
// optional "#record", an optional "+skip", then ":action" with an optional "=n" and an optional
// "/n". Where no count is given it is 1, and where no record is given it is 0. "all" stands for
// kEveryTime. For delay, "=n" is the delay and "/n" is the count, so "VTDLDT:delay=0/all" gives
// delay 0 and count kEveryTime. The prefix may be empty, as in ":drop".
TEST(FaultSyntax, ValidTexts) {
    struct Case {
        const char* text;
        const char* prefix;
        int record;
        FaultAction action;
        int count;
        int delayMs;
        // Defaulted, so rows without "+n" can leave it out.
        int skip = 0;
    };
    const Case cases[] = {
        {"VTBL#3:reppack=4", "VTBL", 3, FaultAction::RepPack, 4, 0},
        {"VTVERS:silence", "VTVERS", 0, FaultAction::Silence, 1, 0},
        {"VTVERS:silence=all", "VTVERS", 0, FaultAction::Silence, kEveryTime, 0},
        {"VTDLDT#12:err02/3", "VTDLDT", 12, FaultAction::Err02, 3, 0},
        {"ATE1:delay=2500", "ATE1", 0, FaultAction::Delay, 1, 2500},
        {"VTDLDT:delay=0/all", "VTDLDT", 0, FaultAction::Delay, kEveryTime, 0},
        {"VT DLBD 02:garbage", "VT DLBD 02", 0, FaultAction::Garbage, 1, 0},
        {":drop", "", 0, FaultAction::Drop, 1, 0},
        {"#2:repblock=2", "", 2, FaultAction::RepBlock, 2, 0},
        {"VTVERS+1:silence", "VTVERS", 0, FaultAction::Silence, 1, 0, 1},
        {"VTBL#4+2:garbage/all", "VTBL", 4, FaultAction::Garbage, kEveryTime, 0, 2},
    };
    for (const Case& c : cases) {
        Fault fault;
        std::string error;
        // ASSERT rather than EXPECT, so a failed parse stops the case before fields of an unfilled
        // Fault are compared; the parser's reason is printed with the text.
        ASSERT_TRUE(ParseFault(c.text, fault, error)) << c.text << ": " << error;
        EXPECT_EQ(fault.prefix, c.prefix) << c.text;
        EXPECT_EQ(fault.record, c.record) << c.text;
        EXPECT_EQ(fault.action, c.action) << c.text;
        EXPECT_EQ(fault.count, c.count) << c.text;
        EXPECT_EQ(fault.delayMs, c.delayMs) << c.text;
        EXPECT_EQ(fault.skip, c.skip) << c.text;
    }
}

// Every text here must be refused with a non-empty reason. The cases cover: a missing or unknown
// action; a record index that is empty, zero, negative or not a number; a delay with no value, a
// non-numeric value or a negative value; a count on drop; and counts that are zero, fractional,
// empty after "/" or too large for an int. They also cover "+" with no number or a non-numeric
// one.
TEST(FaultSyntax, InvalidTextsSayWhy) {
    const char* cases[] = {
        "VTVERS",          "VTVERS:",        "VTVERS:mute",     "VTBL#:reppack",
        "VTBL#0:reppack",  "VTBL#x:reppack", "VTBL#-1:reppack", "ATI:delay",
        "ATI:delay=soon",  "ATI:delay=-5",   "ATI:drop=2",      "ATI:silence=0",
        "ATI:silence=1.5", "ATI:silence/",   "ATI:garbage/0",   "ATI:silence=99999999999",
        "ATI+:silence",    "ATI+x:silence",
    };
    for (const char* text : cases) {
        Fault fault;
        // A sentinel shows whether the parser wrote into the Fault before refusing; a refused text
        // must leave it as it was.
        fault.prefix = "untouched";
        std::string error;
        EXPECT_FALSE(ParseFault(text, fault, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(fault.prefix, "untouched") << text;
    }
}

// A parse failure is recorded as a test failure, but the default Fault is still returned, so the
// calling test keeps running.
Fault Parsed(const char* text) {
    Fault fault;
    std::string error;
    EXPECT_TRUE(ParseFault(text, fault, error)) << error;
    return fault;
}

// "VTVERS:silence=2" withholds only the first two VTVERS replies, and "ATI:silence/all" withholds
// every ATI reply. The adapter still logs every command: ATE1, three VTVERS and five ATI make 9.
TEST(Faults, SilenceHitsAsManyCommandsAsCounted) {
    AdapterConfig config = ConfigForKind(0);
    config.faults = {Parsed("VTVERS:silence=2"), Parsed("ATI:silence/all")};
    AdapterDriver driver(config);
    driver.Command("ATE1");
    EXPECT_EQ(driver.Command("VTVERS"), "") << "not even an echo";
    EXPECT_EQ(driver.Command("VTVERS"), "");
    // The third VTVERS is past the count and gets the normal reply, echoed because of the earlier
    // ATE1.
    EXPECT_EQ(driver.Command("VTVERS"), "VTVERS\rKeloXX V4.0.05\r\r>");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(driver.Command("ATI"), "");
    }
    EXPECT_EQ(driver.adapter.Commands().size(), 9u) << "withheld answers, commands still seen";
}

// "+2" lets the first two matching commands through with their answers. The third is silenced, and
// only from then does FirstFaultTime report a time. With a count of 1, the fourth is answered
// again.
TEST(Faults, SkippedCommandsAreAnsweredAndTheFirstHitIsTimed) {
    AdapterConfig config = ConfigForKind(0);
    config.faults = {Parsed("VTVERS+2:silence")};
    AdapterDriver driver(config);
    uint32_t when = 0;
    EXPECT_NE(driver.Command("VTVERS"), "");
    EXPECT_NE(driver.Command("VTVERS"), "");
    EXPECT_FALSE(driver.adapter.FirstFaultTime(when));
    EXPECT_EQ(driver.Command("VTVERS"), "");
    EXPECT_TRUE(driver.adapter.FirstFaultTime(when));
    EXPECT_NE(driver.Command("VTVERS"), "");
}

// Kind 3 starts in application mode. The silenced VTUPDT03 leaves the mode unchanged, so silence
// withholds the command's effect as well as its reply. The repeat switches to the boot loader,
// whose reply has no echo.
TEST(Faults, SilencedCommandIsNotActedOn) {
    AdapterConfig config = ConfigForKind(3);
    config.faults = {Parsed("VTUPDT03:silence")};
    AdapterDriver driver(config);
    EXPECT_EQ(driver.Command("VTUPDT03"), "");
    EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::Application);
    EXPECT_EQ(driver.Command("VTUPDT03"), "OK\r\r>");
    EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::BootLoader);
}

// Garbage replaces the answer but keeps the closing prompt, so the host sees a finished reply
// without the echo or OK. The fault fires once, and the second VTI gets the real echoed answer.
TEST(Faults, GarbageEndsTheReplyButMeansNothing) {
    AdapterConfig config = ConfigForKind(0);
    config.echo = true;
    config.faults = {Parsed("VTI:garbage")};
    AdapterDriver driver(config);
    std::string reply = driver.Command("VTI");
    EXPECT_EQ(reply.back(), '>');
    EXPECT_EQ(reply.find("VTI"), std::string::npos);
    EXPECT_EQ(reply.find("OK"), std::string::npos);
    EXPECT_EQ(driver.Command("VTI"), "VTI\rKeloPro v4.0.05\r\r>");
}

TEST(Faults, DelayHoldsOnlyItsOwnReply) {
    AdapterConfig config = ConfigForKind(6);
    config.echo = true;
    config.faults = {Parsed("VTVERS:delay=700")};
    AdapterDriver driver(config);
    // Only the answer is held; the echo goes out at once, and MsUntilNextEvent counts down the
    // full 700 ms to the held part.
    EXPECT_EQ(driver.Command("VTVERS"), "VTVERS\r");
    EXPECT_EQ(driver.adapter.MsUntilNextEvent(driver.now), 700);
    // A later command is answered at once; the held reply comes after it.
    EXPECT_EQ(driver.Command("ATI"), "ATI\rELM327 v2.2\r\r>");
    // A host purging its input drops what has arrived, not what is still held.
    driver.adapter.DiscardOutput(driver.now);
    // 699 ms is one short of the delay, so nothing may have arrived; one more millisecond releases
    // the held answer. After that, -1 means nothing is pending.
    driver.Wait(699);
    EXPECT_EQ(driver.Take(), "");
    driver.Wait(1);
    EXPECT_EQ(driver.Take(), "BXQ3422 V1.0.2\r\r>");
    EXPECT_EQ(driver.adapter.MsUntilNextEvent(driver.now), -1);
}

// The record answered late is taken at once; the host's retry is taken again
// and answered at once; the late answer arrives after that.
TEST(Faults, DelayedRecordIsTakenAndItsRetryAnsweredFirst) {
    struct Case {
        const char* name;
        int kind;
        std::string start;  // brings the boot loader to take records
        const char* fault;
        const char* command;  // the records' command
        int before;           // records sent before the late one
        const char* retryAnswer;
        // The expected list shows the late record and its retry both accepted; in the line format
        // the whole pair is accepted twice.
        std::vector<int> heldRecords;  // what the adapter holds, as indices into the file's records
    };
    const Case cases[] = {
        {"line: record B", 0, "VTUPDT03", "VTBL#2:delay=2500", "VTBL", 1, "OK\r>", {0, 1, 0, 1}},
        {"33x block", 9, "VTDLBXQ3425", "VTDLDT#1:delay=5100", "VTDLDT", 0, "OK\r>", {0, 0}},
        {"11xx line", 7, "", "VTDL#2:delay=2500", "VTDL", 1, "OK\r>", {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwarePlan plan = PlanForKind(c.kind);
        // Four data records give enough records for the largest index used, c.before = 1, which
        // the ASSERT below also guards.
        plan.dataRecords = 4;
        const std::vector<std::string> records = WriteFirmware(plan).sentRecords;
        ASSERT_GE(records.size(), 2u);
        AdapterConfig config = BootLoaderConfig(c.kind);
        config.faults = {Parsed(c.fault)};
        // 11xx: the line taken again is not the third of three.
        config.expectedLines11xx = 3;
        AdapterDriver driver(config);
        if (!c.start.empty()) {
            EXPECT_EQ(driver.Command(c.start), "OK\r>");
        }
        for (int i = 0; i < c.before; ++i) {
            EXPECT_NE(driver.Command(c.command + records[i]), "");
        }
        const std::string late = c.command + records[c.before];
        // The first send of the late record gets nothing at once. The immediate resend gets
        // retryAnswer, and waiting the fault's delay (2500 or 5100 ms, read back from the text)
        // releases the held OK.
        EXPECT_EQ(driver.Command(late), "");
        EXPECT_EQ(driver.Command(late), c.retryAnswer);
        driver.Wait(Parsed(c.fault).delayMs);
        EXPECT_EQ(driver.Take(), "OK\r>");
        std::vector<std::string> held;
        for (int index : c.heldRecords) {
            held.push_back(records[index]);
        }
        EXPECT_EQ(driver.adapter.AcceptedRecords(), held);
        // Taking the same record twice must not send the adapter into a restart.
        EXPECT_NE(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::Restarting);
    }
}

// The drop fires on VTFL, so ATI, sent in the same write after it, is never answered.
// TakeDropRequest reports the drop once and then clears. ResetLink keeps boot-loader mode, and
// with a count of 1 the next VTFL is answered normally.
TEST(Faults, DropLosesTheLinkButNotTheAdaptersState) {
    AdapterConfig config = BootLoaderConfig(0);
    config.faults = {Parsed("VTFL:drop")};
    AdapterDriver driver(config);
    driver.Command("VTUPDT03");
    EXPECT_FALSE(driver.adapter.TakeDropRequest());
    EXPECT_EQ(driver.Send("VTFL\rATI\r"), "") << "nothing after the drop gets through";
    EXPECT_TRUE(driver.adapter.TakeDropRequest());
    EXPECT_FALSE(driver.adapter.TakeDropRequest()) << "reported once";
    driver.adapter.ResetLink();
    EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::BootLoader);
    EXPECT_EQ(driver.Command("VTFL"), "OK\r>");
}

// The refused send is not accepted, so its resend is again the second record. The count of 1 is
// used up, so the resend gets OK. Four sends of the same body leave three accepted records.
TEST(Faults, RecordIndexFollowsTheDownloadNotTheSends) {
    // A 33x block refused once is sent again as the same record.
    AdapterConfig config = BootLoaderConfig(9);
    config.faults = {Parsed("VTDLDT#2:err02")};
    AdapterDriver driver(config);
    driver.Command("VTDLBXQ3425");
    const std::string block =
        "0002"
        "1020"
        "30";
    EXPECT_EQ(driver.Command("VTDLDT" + block), "OK\r>");
    EXPECT_EQ(driver.Command("VTDLDT" + block), "ERR02\r>");
    EXPECT_EQ(driver.Command("VTDLDT" + block), "OK\r>");
    EXPECT_EQ(driver.Command("VTDLDT" + block), "OK\r>");
    EXPECT_EQ(driver.adapter.AcceptedRecords().size(), 3u);
}

// AddFault on a running adapter takes effect from the next matching command; with a count of 1,
// only one reply is replaced.
TEST(Faults, FaultsAddedLaterApplyToo) {
    AdapterDriver driver(ConfigForKind(7));
    EXPECT_EQ(driver.Command("VTVERS"), "BXQ1103 V1.0.1\r\r>");
    driver.adapter.AddFault(Parsed("VTVERS:err02"));
    EXPECT_EQ(driver.Command("VTVERS"), "ERR02\r>");
    EXPECT_EQ(driver.Command("VTVERS"), "BXQ1103 V1.0.1\r\r>");
}

}  // namespace
}  // namespace zentrik::sim
