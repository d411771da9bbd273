// The simulated adapter over TCP on 127.0.0.1, reached through the real
// TCP port: a chosen port, one client at a time, a dropped link.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/tcp_port.h"
#include "engine/command_channel.h"
#include "sim/tcp_server.h"

namespace zentrik::sim {
namespace {

// Null, with a failure noted, when the connection is not made.
std::unique_ptr<TcpPort> Connect(int port) {
    // Open yields a result whose port member is null when no connection was made.
    auto tcp = TcpPort::Open({"127.0.0.1", port}).port;
    EXPECT_TRUE(tcp) << port;
    return tcp;
}

// Start with port 0 takes a free port, which Port() then reports. Two clients connect one after
// the other and each gets the same VTVERS reply, so the server keeps serving after the first
// leaves.
TEST(TcpServer, ServesOneClientAfterAnother) {
    auto adapter = std::make_shared<SimulatedAdapter>(ConfigForKind(6));
    TcpServer server(adapter);
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    ASSERT_GT(server.Port(), 0);

    for (int client = 0; client < 2; ++client) {
        // Each client's port is destroyed at the end of its round. That closes the connection
        // before the next client connects.
        auto port = Connect(server.Port());
        ASSERT_TRUE(port);
        CommandLink channel(*port);
        char reply[256] = {};
        EXPECT_GT(Exchange(channel, "VTVERS\r", reply, sizeof reply, 2000, 2000), 0) << client;
        EXPECT_STREQ(reply, "BXQ3422 V1.0.2\r\r>");
    }
}

// Over TCP, SetBaudRate is only required not to fail (>= 0). The update banner still arrives after
// the speed request, with no switch on the far side.
TEST(TcpServer, LinkWithoutSpeedGetsTheAnnouncementAtOnce) {
    AdapterConfig config = ConfigForKind(5);
    config.state = StartState::BootLoader;
    TcpServer server(std::make_shared<SimulatedAdapter>(config));
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    auto port = Connect(server.Port());
    ASSERT_TRUE(port);
    CommandLink channel(*port);
    char reply[256] = {};
    EXPECT_GT(Exchange(channel, "VTDLBXQ332\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_GT(ExchangeLine(channel, "VT DLBD 02\r", reply, sizeof reply, 5000, 5000), 0);
    EXPECT_STREQ(reply, "OK\r");
    EXPECT_GE(port->SetBaudRate(2000000), 0);
    EXPECT_GT(ReadLine(channel, reply, sizeof reply, 5000), 0);
    EXPECT_STREQ(reply, "BXQ332 Update");
}

// The drop fault on VTI makes the first client's exchange fail within 300 ms. A second client is
// then answered normally.
TEST(TcpServer, DroppedLinkClosesTheConnectionAndTheNextClientIsServed) {
    AdapterConfig config = ConfigForKind(2);
    Fault drop;
    std::string error;
    ASSERT_TRUE(ParseFault("VTI:drop", drop, error));
    config.faults = {drop};
    TcpServer server(std::make_shared<SimulatedAdapter>(config));
    ASSERT_TRUE(server.Start(0, error)) << error;

    auto first = Connect(server.Port());
    ASSERT_TRUE(first);
    CommandLink firstChannel(*first);
    char reply[256] = {};
    // Any negative result is accepted, whether a timeout or a closed link.
    EXPECT_LT(Exchange(firstChannel, "VTI\r", reply, sizeof reply, 300, 300), 0);
    // The first client is closed before the second connects, since the server takes one client at
    // a time.
    first.reset();
    auto second = Connect(server.Port());
    ASSERT_TRUE(second);
    CommandLink secondChannel(*second);
    EXPECT_GT(Exchange(secondChannel, "VTI\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "Zentrik BM v2.2.29\r\r>");
}

// While the server is serving, a second Start fails with "already serving". After Stop, Start
// succeeds again in the next round. Stop is called while the client's port is still open, and that
// port is destroyed afterwards.
TEST(TcpServer, StartsAgainAfterStopButNotWhileServing) {
    TcpServer server(std::make_shared<SimulatedAdapter>(ConfigForKind(8)));
    std::string error;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(server.Start(0, error)) << error;
        EXPECT_FALSE(server.Start(0, error));
        EXPECT_EQ(error, "already serving");
        auto port = Connect(server.Port());
        ASSERT_TRUE(port);
        CommandLink channel(*port);
        char reply[256] = {};
        EXPECT_GT(Exchange(channel, "VTVERS\r", reply, sizeof reply, 2000, 2000), 0) << round;
        server.Stop();
    }
}

// A second server asked for a port already bound fails, and its error text names that port. Port
// 70000 is above the largest TCP port number, 65535, and is refused.
TEST(TcpServer, PortInUseIsAnError) {
    TcpServer first(std::make_shared<SimulatedAdapter>(ConfigForKind(0)));
    std::string error;
    ASSERT_TRUE(first.Start(0, error)) << error;
    TcpServer second(std::make_shared<SimulatedAdapter>(ConfigForKind(0)));
    EXPECT_FALSE(second.Start(first.Port(), error));
    // The check searches for the port number anywhere in the error text.
    EXPECT_NE(error.find(std::to_string(first.Port())), std::string::npos) << error;
    EXPECT_FALSE(second.Start(70000, error));
}

}  // namespace
}  // namespace zentrik::sim
