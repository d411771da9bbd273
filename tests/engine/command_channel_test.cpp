/*
 * Tests the command channel functions against a ScriptedPort, which plays back scripted replies
 * and records every write, clear, read call and time-out it receives. Most tests are parameterized
 * tables. Each case builds its own port and CommandLink, so no state carries from one case to the
 * next. The late-reply table is the exception: it runs two commands on one link on purpose.
 * Replies land in a GuardedBuffer, and the bytes past the capacity the channel is given must come
 * back untouched, which shows the capacity, terminating NUL included, is respected.
 */
#include "engine/command_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/scripted_port.h"

namespace zentrik {
namespace {

using namespace std::string_literals;

// Fill byte for everything past the capacity; any other value there means the channel wrote beyond
// what it was given.
constexpr char kGuard = '\x5A';
// Largest capacity any table case passes; the array adds 8 guard bytes after it, so even a 64-byte
// capacity has guards behind it.
constexpr int kBufferSize = 64;

// A reply buffer with guard bytes after the capacity the channel is given.
struct GuardedBuffer {
    // Zeroing the whole array first means text read back ends at the first NUL the channel wrote,
    // or at untouched zeros; the guard fill then covers capacity up to the end of the array, and
    // with capacity 64 that is 8 bytes.
    explicit GuardedBuffer(int capacity) : capacity(capacity) {
        std::memset(bytes, 0, sizeof bytes);
        std::memset(bytes + capacity, kGuard, sizeof bytes - capacity);
    }
    // Checks every byte from capacity to the end of the array, including bytes that would only be
    // reached by a write several places past the limit.
    bool GuardIntact() const {
        for (int i = capacity; i < static_cast<int>(sizeof bytes); ++i) {
            if (bytes[i] != kGuard) {
                return false;
            }
        }
        return true;
    }
    // Reads up to the first NUL, so the expected texts compare only what the channel stored before
    // its terminator.
    std::string Text() const { return std::string(bytes); }

    char bytes[kBufferSize + 8];
    int capacity;
};

// One row of the exchange table: the command written, the reply scripted for it, the capacity
// passed, and the expected return, which is a stored length or one of the kChannel error codes.
struct ExchangeCase {
    const char* name;
    const char* command;
    ScriptedReply reply;
    int capacity;
    int expected;
    std::string expectedReply;  // the buffer read as text afterwards
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ExchangeTable : public ::testing::TestWithParam<ExchangeCase> {};

// Read limit 2000 and write limit 1500 differ so the checks below can tell which one reached the
// write. Every case, failing ones included, must write the command exactly once and unchanged,
// after exactly one clear.
TEST_P(ExchangeTable, CollectsReplyToPrompt) {
    const ExchangeCase& c = GetParam();
    ScriptedPort port;
    CommandLink channel(port);
    port.On("", c.reply);
    GuardedBuffer buffer(c.capacity);
    // The fifth argument is the per-read limit (ReadsWaitTheWholeLimitEach checks it) and the
    // sixth is the write limit (checked against WriteTimeouts).
    int result = Exchange(channel, c.command, buffer.bytes, c.capacity, 2000, 1500);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(buffer.Text(), c.expectedReply);
    EXPECT_TRUE(buffer.GuardIntact());
    ASSERT_EQ(port.Writes().size(), 1u);
    EXPECT_EQ(port.Writes()[0], c.command);
    EXPECT_EQ(port.WriteTimeouts()[0], 1500);
    EXPECT_EQ(port.ClearCount(), 1);
}

// 37 bytes with its carriage return, far longer than the capacity of 8 used in the two long-echo
// cases.
const char kLongCommand[] = "VTDL0123456789ABCDEF0123456789ABCDEF\r";

// The return is the stored length without the NUL: "OK\r\r>" gives 5. An echo is dropped only when
// it is complete with its carriage return; "ATEOK>" keeps all 6 bytes. NULs are never stored.
// "12345>" needs 6 bytes plus a NUL, so capacity 7 returns 6. Capacity 6 stores "12345" and
// returns kChannelOverflow, and capacity 16 keeps 15 bytes. A long echo that fails to match is
// stored like a reply and overflows at 7 bytes.
INSTANTIATE_TEST_SUITE_P(
    Channel, ExchangeTable,
    ::testing::Values(
        ExchangeCase{"EchoThenOk", "ATE1\r", "ATE1\rOK\r\r>", 64, 5, "OK\r\r>"},
        ExchangeCase{"NoEcho", "ATE1\r", "OK\r\r>", 64, 5, "OK\r\r>"},
        ExchangeCase{"EchoSplitAcrossReads", "ATE1\r",
                     ScriptedReply("AT").Then("E").Then("1\rO").Then("K>"), 64, 3, "OK>"},
        ExchangeCase{"NulBytesNotStored", "ATE1\r", "ATE1\r\0O\0K\0>"s, 64, 3, "OK>"},
        ExchangeCase{"NulInsideEcho", "ATE1\r", "AT\0E1\rOK>"s, 64, 3, "OK>"},
        ExchangeCase{"LineEndsKept", "ATI\r", "ATI\r\r\nELM327 v2.3\r\n>", 64, 16,
                     "\r\nELM327 v2.3\r\n>"},
        ExchangeCase{"EchoTwice", "ATE1\r", "ATE1\rATE1\rOK>", 64, 3, "OK>"},
        ExchangeCase{"EchoWithoutCarriageReturnStays", "VTVERS\r", "VTVERSKeloXX V4>", 64, 16,
                     "VTVERSKeloXX V4>"},
        ExchangeCase{"PartialEchoStays", "ATE1\r", "ATEOK>", 64, 6, "ATEOK>"},
        // Bytes before the echo must not hide the reply that follows it.
        ExchangeCase{"NoiseBeforeEcho", "ATE1\r", "xyATE1\rOK>", 64, 3, "OK>"},
        // A reply that starts like the command keeps its first bytes.
        ExchangeCase{"ReplyStartsLikeCommand", "VTVERS\r", "VTVERS\rV1.0>", 64, 5, "V1.0>"},
        ExchangeCase{"FitsExactly", "ATE1\r", "12345>", 7, 6, "12345>"},
        ExchangeCase{"OneByteTooLong", "ATE1\r", "12345>", 6, kChannelOverflow, "12345"},
        ExchangeCase{"MuchTooLong", "ATE1\r", std::string(200, 'x') + ">", 16, kChannelOverflow,
                     std::string(15, 'x')},
        // The echo of a long record need not fit the buffer; the reply must.
        ExchangeCase{"EchoLongerThanBuffer", kLongCommand, std::string(kLongCommand) + "OK\r>", 8,
                     4, "OK\r>"},
        ExchangeCase{"LongEchoThatIsNotOne", kLongCommand, "VTDL0123456789ABCDEX>", 8,
                     kChannelOverflow, "VTDL012"},
        ExchangeCase{"SilentAdapter", "ATE1\r", ScriptedReply::Silence(), 64, kChannelReadTimeout,
                     ""},
        ExchangeCase{"StopsMidReply", "ATE1\r", "ATE1\rOK", 64, kChannelReadTimeout, "OK"},
        ExchangeCase{"ByteLaterThanLimit", "ATE1\r", ScriptedReply("O").Then("K>", 5000), 64,
                     kChannelReadTimeout, "O"},
        ExchangeCase{"WriteFails", "ATE1\r", ScriptedReply::WriteFailure(), 64, kChannelWriteFailed,
                     ""}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

// "OLD>" is queued before the command. Only the clear before the write keeps its prompt from
// ending the read with the stale text as the result.
TEST(Exchange, StaleInputIsClearedBeforeTheCommand) {
    ScriptedPort port;
    CommandLink channel(port);
    port.Feed("OLD>");
    port.On("ATE1\r", "OK>");
    char reply[32] = {};
    EXPECT_EQ(Exchange(channel, "ATE1\r", reply, sizeof reply, 2000, 2000), 3);
    EXPECT_STREQ(reply, "OK>");
}

// The per-read limit is passed unchanged to the port; the last read still gets 1234, not whatever
// time is left.
TEST(Exchange, ReadsWaitTheWholeLimitEach) {
    ScriptedPort port;
    CommandLink channel(port);
    port.On("", "OK>");
    char reply[32] = {};
    Exchange(channel, "ATE1\r", reply, sizeof reply, 1234, 2000);
    EXPECT_EQ(port.LastReadTimeoutMs(), 1234);
}

// Bytes arrive 5 ms apart, so the 30 ms per-read limit never expires. Only an overall deadline can
// end the call, and Pending shows it stops with bytes still queued.
TEST(Exchange, DeadlinePassesWhileBytesKeepComing) {
    ScriptedPort port;
    CommandLink channel(port);
    ScriptedReply trickle;
    for (int i = 0; i < 100; ++i) {
        trickle.Then("x", 5);
    }
    port.On("", trickle);
    char reply[256] = {};
    // Every byte comes within the read time-out, none is '>': the overall
    // limit ends it.
    EXPECT_EQ(Exchange(channel, "ATE1\r", reply, sizeof reply, 30, 30), kChannelDeadline);
    EXPECT_GT(port.Pending(), 0);
}

// Both an empty and a null command are refused before any clear or write: -1 from the two exchange
// functions and false from SendCommand.
TEST(Exchange, EmptyCommandLeavesPortAlone) {
    for (const char* command : {"", static_cast<const char*>(nullptr)}) {
        ScriptedPort port;
        CommandLink channel(port);
        char reply[8] = {};
        EXPECT_EQ(Exchange(channel, command, reply, sizeof reply, 2000, 2000), -1);
        EXPECT_EQ(ExchangeLine(channel, command, reply, sizeof reply, 2000, 2000), -1);
        EXPECT_FALSE(SendCommand(channel, command, 2000));
        EXPECT_FALSE(port.Touched());
    }
}

// A zero capacity or a null buffer returns kChannelOverflow before the port is cleared, written or
// read.
TEST(Exchange, UnusableBufferLeavesPortAlone) {
    ScriptedPort port;
    CommandLink channel(port);
    char reply[1] = {};
    EXPECT_EQ(Exchange(channel, "ATE1\r", reply, 0, 2000, 2000), kChannelOverflow);
    EXPECT_EQ(ReadUntilPrompt(channel, nullptr, 16, 2000), kChannelOverflow);
    EXPECT_FALSE(port.Touched());
}

// Like ExchangeCase without a capacity; every case uses a 64-byte buffer.
struct LineCase {
    const char* name;
    ScriptedReply reply;
    int expected;
    std::string expectedReply;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ExchangeLineTable : public ::testing::TestWithParam<LineCase> {};

// ExchangeLine stops at a carriage return after the echo. The carriage return is stored and
// counted, so "OK\r" returns 3, and '>' does not end the line.
TEST_P(ExchangeLineTable, CollectsOneLine) {
    const LineCase& c = GetParam();
    ScriptedPort port;
    CommandLink channel(port);
    port.On("", c.reply);
    char reply[64] = {};
    EXPECT_EQ(ExchangeLine(channel, "VTDLED\r", reply, sizeof reply, 2000, 2000), c.expected);
    EXPECT_EQ(std::string(reply), c.expectedReply);
}

// In "NoEcho" collection stops at the first carriage return; "more>" never reaches the buffer.
INSTANTIATE_TEST_SUITE_P(Channel, ExchangeLineTable,
                         ::testing::Values(
                             // The echo's own carriage return restarts collection, not ends it.
                             LineCase{"EchoThenLine", "VTDLED\rOK\r", 3, "OK\r"},
                             LineCase{"NoEcho", "OK\rmore>", 3, "OK\r"},
                             LineCase{"PromptIsOrdinary", "VTDLED\rA>B\r", 4, "A>B\r"},
                             LineCase{"Silent", ScriptedReply::Silence(), kChannelReadTimeout, ""}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return info.param.name;
                         });

// Each case is the number of silent replies, the writes expected and the result. Attempts stop at
// three: 2 silences cost 3 writes and still return 3 for "OK>", while 3 silences return
// kChannelReadTimeout from the last attempt. Each attempt clears first, so clears equal writes.
TEST(ExchangeRetry, CallsUntilOneSucceeds) {
    struct Case {
        int failures;
        int expectedWrites;
        int expected;
    };
    for (const Case& c : {Case{0, 1, 3}, Case{2, 3, 3}, Case{3, 3, kChannelReadTimeout}}) {
        ScriptedPort port;
        CommandLink channel(port);
        if (c.failures > 0) {
            // The first c.failures commands get silence and later ones "OK>", as the expected
            // write counts show.
            port.On("", ScriptedReply::Silence(), c.failures);
        }
        port.On("", "OK>");
        char reply[32] = {};
        EXPECT_EQ(ExchangeRetry(channel, "VTFL\r", reply, sizeof reply, 2000, 2000), c.expected)
            << c.failures;
        EXPECT_EQ(static_cast<int>(port.Writes().size()), c.expectedWrites) << c.failures;
        EXPECT_EQ(port.ClearCount(), c.expectedWrites) << c.failures;
    }
}

// A failed write counts as a failed attempt too: three writes, and the last attempt's
// kChannelWriteFailed is returned.
TEST(ExchangeRetry, WriteFailureIsRetriedToo) {
    ScriptedPort port;
    CommandLink channel(port);
    port.On("", ScriptedReply::WriteFailure());
    char reply[32] = {};
    EXPECT_EQ(ExchangeRetry(channel, "VTFL\r", reply, sizeof reply, 2000, 2000),
              kChannelWriteFailed);
    EXPECT_EQ(port.Writes().size(), 3u);
}

// The buffer is not cleared between calls: what a failed call left there must
// not be taken for the next call's echo.
TEST(ExchangeRetry, LeftoversOfFailedCallAreNotAnEcho) {
    ScriptedPort port;
    CommandLink channel(port);
    port.SetEcho(true);
    // The first attempt stores "ER" and times out. The second must return 4 for "OK\r>" alone,
    // without matching "ER" left in the buffer as part of an echo.
    port.Once("", "ER");  // then silence: the first call times out
    port.On("", "OK\r>");
    char reply[64] = {};
    EXPECT_EQ(ExchangeRetry(channel, "VTBL0011\r", reply, sizeof reply, 2000, 2000), 4);
    EXPECT_STREQ(reply, "OK\r>");
}

// A reply that comes after its command's limit must never answer the next
// command: the next command waits until the line has been quiet for that
// limit, and drops what comes meanwhile.
struct LateReplyCase {
    const char* name;
    bool firstIsQuery;  // SendCommand and ReadUntilPrompt, not Exchange
    ScriptedReply firstReply;
    // Used as both the read and the write limit of each command.
    int limitMs;
    ScriptedReply nextReply;
    // The result of the NEXT exchange, which is the only call whose outcome is checked.
    int expected;
    std::string expectedReply;
    int writes;     // commands that went out
    int readCalls;  // -1: not checked
    // Copied into the channel's lateReplyHorizonMs before the first command.
    int horizonMs = kLateReplyHorizonMs;
};

void PrintTo(const LateReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// The first byte comes after firstDelayMs and the rest 5 ms apart: Trickle(45, 100) runs from 45
// ms to about 45 + 99 × 5 = 540 ms.
ScriptedReply Trickle(int firstDelayMs, int count) {
    ScriptedReply trickle;
    trickle.Then("x", firstDelayMs);
    for (int i = 1; i < count; ++i) {
        trickle.Then("x", 5);
    }
    return trickle;
}

class LateReplyTable : public ::testing::TestWithParam<LateReplyCase> {};

// FIRST's reply is scripted once, and its own result is ignored. The test checks only that NEXT's
// result and text come from NEXT's reply, and how many commands went out.
TEST_P(LateReplyTable, NeverAnswersTheNextCommand) {
    const LateReplyCase& c = GetParam();
    ScriptedPort port;
    CommandLink channel(port);
    channel.lateReplyHorizonMs = c.horizonMs;
    port.Once("FIRST", c.firstReply);
    port.On("NEXT", c.nextReply);
    char reply[64] = {};
    if (c.firstIsQuery) {
        ASSERT_TRUE(SendCommand(channel, "FIRST\r", c.limitMs));
        ReadUntilPrompt(channel, reply, sizeof reply, c.limitMs);
    } else {
        Exchange(channel, "FIRST\r", reply, sizeof reply, c.limitMs, c.limitMs);
    }
    // Wiped so any text found afterwards can only have been stored by the NEXT exchange.
    std::memset(reply, 0, sizeof reply);
    EXPECT_EQ(Exchange(channel, "NEXT\r", reply, sizeof reply, c.limitMs, c.limitMs), c.expected);
    EXPECT_EQ(std::string(reply), c.expectedReply);
    EXPECT_EQ(static_cast<int>(port.Writes().size()), c.writes);
    if (c.readCalls >= 0) {
        EXPECT_EQ(port.ReadCalls(), c.readCalls);
    }
}

// Arrives 2100 ms after the command, 100 ms past the 2000 ms limit the late cases use.
const ScriptedReply kLateOk = ScriptedReply().Then("OK\r>", 2100);

// When FIRST is answered in time, the second command costs no extra read: two reads in all, with a
// 5 ms horizon. A late "OK\r>" is drained before NEXT, so NEXT either gets "A>" or times out,
// never taking "OK\r>". In "LineNeverQuiet" the limit is 40 ms and the horizon 60 ms, and bytes
// keep coming to about 540 ms. NEXT is never written (one write) and returns kChannelDeadline.
INSTANTIATE_TEST_SUITE_P(
    Channel, LateReplyTable,
    ::testing::Values(LateReplyCase{"InTimeCostsNoRead", false, "OK>", 2000, "A>", 2, "A>", 2, 5},
                      LateReplyCase{"LateReplyDropped", false, kLateOk, 2000, "A>", 2, "A>", 2, -1},
                      LateReplyCase{"LateReplyThenSilence", false, kLateOk, 2000,
                                    ScriptedReply::Silence(), kChannelReadTimeout, "", 2, -1},
                      LateReplyCase{"LateReplyToAQuery", true, kLateOk, 2000,
                                    ScriptedReply::Silence(), kChannelReadTimeout, "", 2, -1},
                      // Later than the limit and then a quiet limit: still dropped.
                      LateReplyCase{"ReplyMoreThanTwiceItsLimitLate", false,
                                    ScriptedReply().Then("OK\r>", 150), 40, "A>", 2, "A>", 2, -1},
                      // Bytes keep coming for longer than twice the limit once the owed
                      // reply's horizon has passed: no command goes out.
                      LateReplyCase{"LineNeverQuiet", false, Trickle(45, 100), 40, "A>",
                                    kChannelDeadline, "", 1, -1, 60}),
    [](const ::testing::TestParamInfo<LateReplyCase>& info) { return info.param.name; });

// SendCommand clears stale input, writes once with its own limit of 700, and never reads. Its
// result only reports whether the write succeeded; an unread reply does not change it.
TEST(SendCommand, ClearsThenWrites) {
    struct Case {
        ScriptedReply reply;
        bool sent;
    };
    for (const Case& c : {Case{"ignored>", true}, Case{ScriptedReply::WriteFailure(), false}}) {
        ScriptedPort port;
        CommandLink channel(port);
        port.Feed("stale");
        port.On("", c.reply);
        EXPECT_EQ(SendCommand(channel, "VTI\r", 700), c.sent);
        EXPECT_EQ(port.ClearCount(), 1);
        ASSERT_EQ(port.Writes().size(), 1u);
        EXPECT_EQ(port.Writes()[0], "VTI\r");
        EXPECT_EQ(port.WriteTimeouts()[0], 700);
        EXPECT_EQ(port.ReadCalls(), 0);
    }
}

// Picks which read function a ReadCase calls.
enum class Reader { kPrompt, kLine };

struct ReadCase {
    const char* name;
    Reader reader;
    ScriptedReply input;
    int capacity;
    int expected;
    std::string expectedReply;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadTable : public ::testing::TestWithParam<ReadCase> {};

// Input is fed without a command. The check at the end requires these readers to neither write nor
// clear.
TEST_P(ReadTable, ReadsWithoutCommand) {
    const ReadCase& c = GetParam();
    ScriptedPort port;
    CommandLink channel(port);
    port.Feed(c.input);
    GuardedBuffer buffer(c.capacity);
    int result = c.reader == Reader::kPrompt
                     ? ReadUntilPrompt(channel, buffer.bytes, c.capacity, 2000)
                     : ReadLine(channel, buffer.bytes, c.capacity, 2000);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(buffer.Text(), c.expectedReply);
    EXPECT_TRUE(buffer.GuardIntact());
    EXPECT_FALSE(!port.Writes().empty() || port.ClearCount() > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Channel, ReadTable,
    ::testing::Values(
        ReadCase{"PromptDropsLineEnds", Reader::kPrompt, "\r\nELM327 v2.3\r\n\r\n>", 64, 12,
                 "ELM327 v2.3>"},
        ReadCase{"PromptKeepsEcho", Reader::kPrompt, "VTI\rKeloPro v4.0\r\r>", 64, 16,
                 "VTIKeloPro v4.0>"},
        ReadCase{"PromptDropsNul", Reader::kPrompt, "O\0K>"s, 64, 3, "OK>"},
        ReadCase{"PromptSilent", Reader::kPrompt, ScriptedReply::Silence(), 64, kChannelReadTimeout,
                 ""},
        ReadCase{"PromptStopsMidReply", Reader::kPrompt, "ABC", 64, kChannelReadTimeout, "ABC"},
        ReadCase{"PromptFitsExactly", Reader::kPrompt, "AB\r\n>", 4, 3, "AB>"},
        ReadCase{"PromptTooLong", Reader::kPrompt, "ABCD>", 4, kChannelOverflow, "ABC"},
        ReadCase{"LineWord", Reader::kLine, "UPDATE\r", 64, 7, "UPDATE"},
        ReadCase{"LineEndsAtPrompt", Reader::kLine, "OK>", 64, 4, "OK>"},
        ReadCase{"LineDropsLineFeed", Reader::kLine, "\nA\nB\r", 64, 3, "AB"},
        ReadCase{"LineEmpty", Reader::kLine, "\r", 64, 1, ""},
        ReadCase{"LineSilent", Reader::kLine, ScriptedReply::Silence(), 64, kChannelReadTimeout,
                 ""},
        ReadCase{"LineFitsExactly", Reader::kLine, "ABC\r", 4, 4, "ABC"},
        ReadCase{"LineTooLong", Reader::kLine, "ABCD\r", 4, kChannelOverflow, "ABC"},
        ReadCase{"LinePromptTooLong", Reader::kLine, "ABC>", 4, kChannelOverflow, "ABC"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The limit here bounds the whole call. A fed reply arriving at once fits in 10 ms, but 100 bytes
// 5 ms apart outlast 30 ms, which ends in kChannelDeadline with bytes still queued.
TEST(ReadUntilPromptTimed, EndsAtPromptOrDeadline) {
    ScriptedPort port;
    CommandLink channel(port);
    port.Feed(ScriptedReply("\r\nELM327 v2.3\r\n>"));
    char reply[64] = {};
    EXPECT_EQ(ReadUntilPromptTimed(channel, reply, sizeof reply, 10), 12);
    EXPECT_STREQ(reply, "ELM327 v2.3>");

    ScriptedReply trickle;
    for (int i = 0; i < 100; ++i) {
        trickle.Then("x", 5);
    }
    port.Feed(trickle);
    EXPECT_EQ(ReadUntilPromptTimed(channel, reply, sizeof reply, 30), kChannelDeadline);
    EXPECT_GT(port.Pending(), 0);
    EXPECT_FALSE(channel.late.Pending()) << "a poll that times out costs the next command nothing";
}

// Eleven bytes 5 ms apart each come well within the 500 ms read limit, so reading goes on through
// all of them to the '>' and returns 11.
TEST(ReadUntilPrompt, KeepsReadingWhileBytesCome) {
    ScriptedPort port;
    CommandLink channel(port);
    ScriptedReply trickle;
    for (int i = 0; i < 10; ++i) {
        trickle.Then("x", 5);
    }
    trickle.Then(">", 5);
    port.Feed(trickle);
    char reply[64] = {};
    EXPECT_EQ(ReadUntilPrompt(channel, reply, sizeof reply, 500), 11);
}

// A StopSource whose request is a plain flag, set before the read starts.
struct StopFlag : StopSource {
    bool stop = false;
    bool StopRequested() const override { return stop; }
};

// Line ends and NUL are never stored, so a line sending only those must still
// end the read: at twice its byte limit, or at once on a stop request.
TEST(ReadsWithoutCommand, EndOnFloodOfUnstoredBytesAndOnStop) {
    using Read = int (*)(CommandLink&, char*, int, int);
    struct Case {
        const char* name;
        Read read;
        std::string byte;
        bool stop;
        int byteTimeoutMs;
        int expected;
    };
    // Flood cases use a 20 ms byte limit. Stop cases use 60000 ms, so only the stop request can
    // end them within the test; an empty byte means nothing is fed at all.
    const Case cases[] = {
        {"prompt, line ends", ReadUntilPrompt, "\r\n", false, 20, kChannelDeadline},
        {"prompt, NULs", ReadUntilPrompt, "\0"s, false, 20, kChannelDeadline},
        {"line, line feeds", ReadLine, "\n", false, 20, kChannelDeadline},
        {"line, NULs", ReadLine, "\0"s, false, 20, kChannelDeadline},
        {"prompt, line ends, stop", ReadUntilPrompt, "\r\n", true, 60000, kChannelStopped},
        {"line, NULs, stop", ReadLine, "\0"s, true, 60000, kChannelStopped},
        {"prompt, silence, stop", ReadUntilPrompt, "", true, 60000, kChannelStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port;
        StopFlag flag;
        flag.stop = c.stop;
        CommandLink channel(port, &flag);
        ScriptedReply flood;
        // 2000 copies with a 1 ms delay before every sixteenth, so about 125 ms of bytes, well
        // beyond twice the 20 ms limit.
        for (int i = 0; !c.byte.empty() && i < 2000; ++i) {
            flood.Then(c.byte, i % 16 == 0 ? 1 : 0);
        }
        port.Feed(flood);
        port.SetWaitOnSilence(true);
        char reply[64] = {};
        // Nothing in the flood is stored, so the reply must stay empty whichever way the read
        // ends.
        EXPECT_EQ(c.read(channel, reply, sizeof reply, c.byteTimeoutMs), c.expected);
        EXPECT_STREQ(reply, "");
    }
}

}  // namespace
}  // namespace zentrik
