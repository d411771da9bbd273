// The simulated adapter behind an in-process Port, talked to through the
// engine's command channel and identification steps as the engine does.
#include "sim/sim_port.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/identification.h"
#include "engine/job.h"
#include "engine/version_number.h"
#include "sim/firmware_writer.h"

namespace zentrik::sim {
namespace {

// The adapter is held by shared pointer so that a second SimPort can reach the same adapter, as
// the dropped-link test does.
std::shared_ptr<SimulatedAdapter> MakeAdapter(AdapterConfig config) {
    return std::make_shared<SimulatedAdapter>(std::move(config));
}

// If the text does not parse, a non-fatal failure is recorded with the parser's error text and the
// default Fault comes back, so the test goes on.
Fault Parsed(const char* text) {
    Fault fault;
    std::string error;
    EXPECT_TRUE(ParseFault(text, fault, error)) << error;
    return fault;
}

// Exchange returns 5 here, the length of "OK\r\r>", so the echoed ATE1\r is stepped over and not
// counted in the reply.
TEST(SimPort, ChannelStepsOverTheEchoAsWithARealAdapter) {
    SimPort port(MakeAdapter(ConfigForKind(5)));
    CommandLink channel(port);
    char reply[256] = {};
    EXPECT_EQ(Exchange(channel, "ATE1\r", reply, sizeof reply, 2000, 2000), 5);
    EXPECT_STREQ(reply, "OK\r\r>");
    EXPECT_GT(Exchange(channel, "VTVERS\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "BXQ3322 V1.0.3\r\r>");
    // Sending and reading apart skips no echo: the text read begins with the echoed VTI.
    ASSERT_TRUE(SendCommand(channel, "VTI\r", 2000));
    EXPECT_GT(ReadUntilPrompt(channel, reply, sizeof reply, 2000), 0);
    EXPECT_STREQ(reply, "VTIZentrik FS v2.3.01>");
}

// Kinds 0 to 4 run the identification steps in the engine's order against a file whose product tag
// and version come from each kind's sample plan. Kinds 5 to 9 are only required to pass the device
// readout.
TEST(SimPort, IdentificationOfTheLineModelsPassesWithSampleFiles) {
    for (int number = 0; number <= 4; ++number) {
        const DeviceKind kind = static_cast<DeviceKind>(number);
        SimPort port(MakeAdapter(ConfigForKind(kind)));
        CommandLink channel(port);
        char reply[256] = {};
        // Echo is switched on first, as the engine does and as the first test shows.
        Exchange(channel, "ATE1\r", reply, sizeof reply, 2000, 2000);
        Job job(channel, Reporter{});
        std::strcpy(job.file.fileProductTag, PlanForKind(kind).productTag.c_str());
        std::string versionName = PlanForKind(kind).versionName;
        // The digits after the first 'V' of the version name are parsed, with '5' passed for kinds
        // 0 and 4 and '9' for the others. If the name had no 'V', find gives npos, npos + 1 wraps
        // to 0, and the whole name is passed.
        int fileVersion = VersionNumber(versionName.c_str() + versionName.find('V') + 1,
                                        kind == 0 || kind == 4 ? '5' : '9');
        EXPECT_TRUE(IdentifyProduct(job, kind)) << kind;
        EXPECT_TRUE(CheckElmVersion(job)) << kind;
        EXPECT_TRUE(VersionGate(job, kind, fileVersion)) << kind;
        EXPECT_TRUE(AdjustElmVersion(job, kind)) << kind;
        EXPECT_TRUE(DeviceVersionReadout(job, kind)) << kind;
    }
    // These kinds get no echo step and no file data before the readout.
    for (int number = 5; number <= 9; ++number) {
        const DeviceKind kind = static_cast<DeviceKind>(number);
        SimPort port(MakeAdapter(ConfigForKind(kind)));
        CommandLink channel(port);
        Job job(channel, Reporter{});
        EXPECT_TRUE(DeviceVersionReadout(job, kind)) << kind;
    }
}

// The adapter starts in its boot loader with no restart delay, and the port starts at 115200.
TEST(SimPort, SpeedSwitchAndRestartOfKind5) {
    AdapterConfig config = ConfigForKind(5);
    config.state = StartState::BootLoader;
    config.restartMs33x = 0;
    SimPort port(MakeAdapter(config), 115200);
    CommandLink channel(port);
    char reply[256] = {};
    EXPECT_GT(Exchange(channel, "VTDLBXQ332\r", reply, sizeof reply, 2000, 2000), 0);
    // The speed request is answered at the old speed with a single line, not a prompt.
    EXPECT_GT(ExchangeLine(channel, "VT DLBD 02\r", reply, sizeof reply, 5000, 5000), 0);
    EXPECT_STREQ(reply, "OK\r");
    // A result of 1 means the switch was taken. The update banner is then read at 2 Mbps.
    ASSERT_EQ(port.SetBaudRate(2000000), 1);
    EXPECT_GT(ReadLine(channel, reply, sizeof reply, 5000), 0);
    EXPECT_STREQ(reply, "BXQ332 Update");
    // A bare carriage return is answered with "OK>".
    ASSERT_TRUE(SendCommand(channel, "\r", 2000));
    EXPECT_GT(ReadUntilPrompt(channel, reply, sizeof reply, 2000), 0);
    EXPECT_STREQ(reply, "OK>");
    EXPECT_GT(Exchange(channel, "VTDLDT0002102030\r", reply, sizeof reply, 5000, 5000), 0);
    EXPECT_STREQ(reply, "OK\r>");
    // The closing command is answered with a line only, so ExchangeLine is used.
    EXPECT_GT(ExchangeLine(channel, "VTDLED\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "OK\r");

    // The new firmware runs at 115200: not heard at 2 Mbps.
    EXPECT_EQ(Exchange(channel, "VTVERS\r", reply, sizeof reply, 100, 100), kChannelReadTimeout);
    // Because restartMs33x is 0, the new firmware answers at once at 115200.
    ASSERT_EQ(port.SetBaudRate(115200), 1);
    EXPECT_GT(Exchange(channel, "VTVERS\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "BXQ3322 V1.0.3\r\r>");
    // Both a zero and a negative rate are refused with -1.
    EXPECT_EQ(port.SetBaudRate(0), -1);
    EXPECT_EQ(port.SetBaudRate(-9600), -1);
}

// Kind 8 is set to expect one content line and to restart 30 ms after it. The banner therefore
// comes some time after the OK, while the host keeps polling.
TEST(SimPort, RestartBannerOf11xxArrivesWhileTheHostPolls) {
    AdapterConfig config = ConfigForKind(8);
    config.expectedLines11xx = 1;
    config.restartMs11xx = 30;
    SimPort port(MakeAdapter(config));
    CommandLink channel(port);
    char reply[2048] = {};
    // Ten content bytes 00..09 and their sum 0x002D.
    EXPECT_GT(Exchange(channel, "VTDL00010203040506070809002D\r", reply, sizeof reply, 2000, 2000),
              0);
    EXPECT_STREQ(reply, "OK\r>");
    // Polled as after the last line: short reads until the banner shows.
    std::memset(reply, 0, sizeof reply);
    // The loop ends once the banner text is in reply or 2000 ms have passed. Each read waits only
    // 10 ms, so the first polls may time out before the 30 ms restart is over.
    const uint32_t start = TickCountMs();
    while (std::strstr(reply, "ELM327") == nullptr && TimeLeftMs(start, 2000, TickCountMs()) > 0) {
        ReadUntilPromptTimed(channel, reply, sizeof reply, 10);
    }
    // Only the banner with its prompt is left in reply after the last poll.
    EXPECT_STREQ(reply, "ELM327 v2.2>");
}

// With the delay fault, the VTVERS reply comes at least 150 ms late, and the 2000 ms bounds of
// Exchange wait it out.
TEST(SimPort, DelayedReplyIsWaitedFor) {
    AdapterConfig config = ConfigForKind(7);
    config.faults = {Parsed("VTVERS:delay=150")};
    SimPort port(MakeAdapter(config));
    CommandLink channel(port);
    char reply[256] = {};
    const uint32_t start = TickCountMs();
    EXPECT_GT(Exchange(channel, "VTVERS\r", reply, sizeof reply, 2000, 2000), 0);
    // The unsigned tick difference stays correct across a wrap. The cast to signed then allows a
    // plain comparison with 150.
    EXPECT_GE(static_cast<int32_t>(TickCountMs() - start), 150);
    EXPECT_STREQ(reply, "BXQ1103 V1.0.1\r\r>");
}

// The raw port is used here with no command channel, so nothing is stepped over or parsed.
TEST(SimPort, SilenceTimesOutAndClearInputDropsWhatArrived) {
    AdapterConfig config = ConfigForKind(0);
    config.faults = {Parsed("VTI:silence")};
    SimPort port(MakeAdapter(config));
    unsigned char byte = 0;
    EXPECT_TRUE(port.Write(reinterpret_cast<const unsigned char*>("VTI\r"), 4, 100));
    // The silence fault leaves VTI unanswered, so a 50 ms read gets no byte.
    EXPECT_FALSE(port.Read(&byte, 1, 50));
    EXPECT_TRUE(port.Write(reinterpret_cast<const unsigned char*>("ATI\r"), 4, 100));
    // Right after Write returns, all 14 bytes of the ATI reply are already counted as pending.
    EXPECT_EQ(port.PendingInput(), 14);
    port.ClearInput();
    EXPECT_EQ(port.PendingInput(), 0);
    // After ClearInput, a read with a zero timeout finds nothing.
    EXPECT_FALSE(port.Read(&byte, 1, 0));
}

// As the engine does after a lost link: the old port stays closed, and a
// new one on the same adapter talks to it afresh.
TEST(SimPort, DroppedLinkClosesThePortAndANewPortReachesTheAdapter) {
    // With the drop fault on ATI, the exchange times out. From then on the old port refuses both
    // Write and Read.
    AdapterConfig config = ConfigForKind(4);
    config.faults = {Parsed("ATI:drop")};
    auto adapter = MakeAdapter(config);
    SimPort port(adapter);
    CommandLink channel(port);
    char reply[256] = {};
    EXPECT_EQ(Exchange(channel, "ATI\r", reply, sizeof reply, 2000, 2000), kChannelReadTimeout);
    unsigned char byte = 0;
    EXPECT_FALSE(port.Write(reinterpret_cast<const unsigned char*>("ATI\r"), 4, 100));
    EXPECT_FALSE(port.Read(&byte, 1, 0));

    // A new port on the same adapter gets an ordinary ATI reply, so the drop does not strike again
    // here.
    SimPort again(adapter);
    CommandLink newChannel(again);
    EXPECT_GT(Exchange(newChannel, "ATI\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "ELM327 v2.2\r\r>");
}

// Each Read waits up to 10 s in its own thread. The first is woken by the reply to a write from
// this thread, the second by Close, which makes it fail.
TEST(SimPort, BlockedReadWakesForAWriteOrACloseFromAnotherThread) {
    SimPort port(MakeAdapter(ConfigForKind(1)));
    unsigned char first = 0;
    bool got = false;
    std::thread reader([&] { got = port.Read(&first, 1, 10000); });
    EXPECT_TRUE(port.Write(reinterpret_cast<const unsigned char*>("ATI\r"), 4, 100));
    // Joining before the checks orders the reader thread's writes to got and first before they are
    // read here.
    reader.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(first, 'E');

    port.ClearInput();
    bool closedRead = true;
    std::thread waiter([&] { closedRead = port.Read(&first, 1, 10000); });
    // The waiter may or may not have entered Read by this point. In either case the closed port
    // makes Read fail.
    port.Close();
    waiter.join();
    EXPECT_FALSE(closedRead);
}

}  // namespace
}  // namespace zentrik::sim
