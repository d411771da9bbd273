// The simulated adapter on a pty, reached through the real serial port:
// the link symlink, the line speed the host sets, and a dropped link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "comm/serial_port.h"
#include "engine/command_channel.h"
#include "sim/pty_server.h"

namespace zentrik::testing {
// Gives the speed set on the terminal, so rates with no classic code can be compared too.
int TerminalLineSpeed(int fd);  // tests/support: the exact speed, any rate
}  // namespace zentrik::testing

namespace zentrik::sim {
namespace {

class PtyServerTest : public ::testing::Test {
  protected:
    // mkdtemp gives each test its own folder, so the link path cannot clash; TearDown removes the
    // link and then the folder.
    void SetUp() override {
        char folder[] = "/tmp/zentrik-sim-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        link_ = folder_ + "/adapter";
    }
    void TearDown() override {
        ::unlink(link_.c_str());
        ::rmdir(folder_.c_str());
    }

    // Null, with a failure noted, when the port does not open.
    std::unique_ptr<SerialPort> Open(const std::string& name, int rate) {
        // Open reports failure through a null port, which this helper also records as a test
        // failure.
        auto port = SerialPort::Open({name, rate}).port;
        EXPECT_TRUE(port) << name;
        return port;
    }

    static std::string LinkTarget(const std::string& link) {
        char target[256] = {};
        // readlink does not end the text with a null, so its length is used; an empty string means
        // no link was read.
        ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
    }

    std::string folder_;
    std::string link_;
};

TEST_F(PtyServerTest, ServesTheAdapterBehindAStableLink) {
    auto adapter = std::make_shared<SimulatedAdapter>(ConfigForKind(3));
    PtyServer server(adapter);
    std::string error;
    ASSERT_TRUE(server.Start(link_, error)) << error;
    EXPECT_EQ(server.SlavePath().rfind("/dev/pts/", 0), 0u) << server.SlavePath();
    EXPECT_EQ(LinkTarget(link_), server.SlavePath());

    auto port = Open(link_, 115200);
    ASSERT_TRUE(port);
    CommandLink channel(*port);
    char reply[256] = {};
    // 5 is the length of the unechoed "OK\r\r>"; echo is only on after this command.
    EXPECT_EQ(Exchange(channel, "ATE1\r", reply, sizeof reply, 2000, 2000), 5);
    EXPECT_GT(Exchange(channel, "VTI\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "Zentrik FD v2.2.29\r\r>");
    // The port is closed before Stop.
    port.reset();

    server.Stop();
    struct stat gone;
    // Stop must remove the link it made.
    EXPECT_NE(::lstat(link_.c_str(), &gone), 0) << "the link goes with the server";
}

// What a program that opens the pty finds: the classic speed code wherever
// the rate has one (Wine's serial driver refuses the port otherwise), the
// rate as a plain number only for other rates.
TEST_F(PtyServerTest, OffersTheAdaptersSpeedAsTheClassicCode) {
    const struct {
        int rate;
        speed_t code;  // 0: no classic code
    } kCases[] = {{115200, B115200}, {2000000, B2000000}, {9600, B9600}, {31250, 0}};
    for (const auto& c : kCases) {
        AdapterConfig config = ConfigForKind(0);
        config.baudRate = c.rate;
        PtyServer server(std::make_shared<SimulatedAdapter>(config));
        std::string error;
        // An empty link name starts the server on its pty alone.
        ASSERT_TRUE(server.Start("", error)) << error;
        // O_NOCTTY keeps the pty from becoming this process's controlling terminal, and O_NONBLOCK
        // keeps open from waiting.
        int fd = ::open(server.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << server.SlavePath();
        termios line;
        ASSERT_EQ(::tcgetattr(fd, &line), 0);
        if (c.code != 0) {
            EXPECT_EQ(::cfgetospeed(&line), c.code) << c.rate;
            EXPECT_EQ(::cfgetispeed(&line), c.code) << c.rate;
        }
        EXPECT_EQ(testing::TerminalLineSpeed(fd), c.rate);
        ::close(fd);
    }
}

// Kind 5 starts in the boot loader. Bytes sent at 9600 are ignored and counted, so the exchange
// times out. After the host switches to 115200 the same request is answered. After "VT DLBD 02"
// the host moves to 2000000, and the adapter's rate follows.
TEST_F(PtyServerTest, FollowsTheLineSpeedTheHostSets) {
    AdapterConfig config = ConfigForKind(5);
    config.state = StartState::BootLoader;
    auto adapter = std::make_shared<SimulatedAdapter>(config);
    PtyServer server(adapter);
    std::string error;
    ASSERT_TRUE(server.Start("", error)) << error;

    // Opened at the wrong speed the adapter hears nothing.
    auto port = Open(server.SlavePath(), 9600);
    ASSERT_TRUE(port);
    CommandLink channel(*port);
    char reply[256] = {};
    EXPECT_EQ(Exchange(channel, "VTDLBXQ332\r", reply, sizeof reply, 300, 300),
              kChannelReadTimeout);
    EXPECT_GT(adapter->IgnoredBytes(), 0);
    ASSERT_GE(port->SetBaudRate(115200), 0);
    EXPECT_GT(Exchange(channel, "VTDLBXQ332\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "OK\r>");

    EXPECT_GT(ExchangeLine(channel, "VT DLBD 02\r", reply, sizeof reply, 5000, 5000), 0);
    EXPECT_STREQ(reply, "OK\r");
    ASSERT_GE(port->SetBaudRate(2000000), 0);
    EXPECT_GT(ReadLine(channel, reply, sizeof reply, 5000), 0);
    EXPECT_STREQ(reply, "BXQ332 Update");
    ASSERT_TRUE(SendCommand(channel, "\r", 2000));
    EXPECT_GT(ReadUntilPrompt(channel, reply, sizeof reply, 2000), 0);
    EXPECT_STREQ(reply, "OK>");
    EXPECT_EQ(adapter->AdapterRate(), 2000000);
}

TEST_F(PtyServerTest, DroppedLinkComesBackOnANewPtyBehindTheSameLink) {
    AdapterConfig config = ConfigForKind(0);
    Fault drop;
    std::string error;
    ASSERT_TRUE(ParseFault("ATI:drop", drop, error));
    config.faults = {drop};
    auto adapter = std::make_shared<SimulatedAdapter>(config);
    PtyServer server(adapter);
    std::mutex mutex;
    std::condition_variable changed;
    std::string newSlave;
    // The callback gets the new pty's path; the mutex and condition variable hand it to this
    // thread, which waits up to 10 seconds.
    ASSERT_TRUE(server.Start(link_, error, [&](const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        newSlave = path;
        changed.notify_all();
    })) << error;
    const std::string firstSlave = server.SlavePath();

    auto port = Open(link_, 115200);
    ASSERT_TRUE(port);
    CommandLink channel(*port);
    char reply[256] = {};
    EXPECT_LT(Exchange(channel, "ATI\r", reply, sizeof reply, 2000, 2000), 0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return !newSlave.empty(); }));
    }
    // The old port is closed once the new pty exists. The link now points at the new slave, and
    // ATI, past the drop's single count, is answered.
    port.reset();
    EXPECT_EQ(newSlave, server.SlavePath());
    EXPECT_EQ(LinkTarget(link_), newSlave);

    port = Open(link_, 115200);
    ASSERT_TRUE(port);
    CommandLink reopened(*port);
    EXPECT_GT(Exchange(reopened, "ATI\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "ELM327 v2.2\r\r>");
    (void)firstSlave;
}

// A second Start while serving is refused; after Stop the server serves
// again (the wake-up that ended the first run must not end the second).
TEST_F(PtyServerTest, StartsAgainAfterStopButNotWhileServing) {
    PtyServer server(std::make_shared<SimulatedAdapter>(ConfigForKind(8)));
    std::string error;
    // Two rounds show that a Start after Stop serves again. In each round a second Start while
    // serving is refused with the error "already serving".
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(server.Start(link_, error)) << error;
        EXPECT_FALSE(server.Start(link_, error));
        EXPECT_EQ(error, "already serving");
        auto port = Open(link_, 115200);
        ASSERT_TRUE(port);
        CommandLink channel(*port);
        char reply[256] = {};
        EXPECT_GT(Exchange(channel, "VTVERS\r", reply, sizeof reply, 2000, 2000), 0) << round;
        port.reset();
        server.Stop();
    }
}

TEST_F(PtyServerTest, WillNotReplaceAFileWithTheLink) {
    { std::ofstream(link_) << "keep me"; }
    PtyServer server(std::make_shared<SimulatedAdapter>(ConfigForKind(0)));
    std::string error;
    EXPECT_FALSE(server.Start(link_, error));
    EXPECT_NE(error.find("not a symlink"), std::string::npos) << error;
    std::ifstream kept(link_);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

}  // namespace
}  // namespace zentrik::sim
