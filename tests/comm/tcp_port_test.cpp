// TcpPort against a real loopback peer in the same process.
#include "comm/tcp_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "comm/open_port.h"
#include "comm/runtime.h"
#include "support/tcp_listener.h"

namespace zentrik {
namespace {

using testing::TcpListener;

bool Write(Port& port, const std::string& bytes, int timeoutMs = 2000) {
    return port.Write(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()), timeoutMs);
}

// Exactly count bytes, or "<failed>".
std::string Read(Port& port, int count, int timeoutMs = 2000) {
    std::string bytes(static_cast<size_t>(count), '\0');
    if (!port.Read(reinterpret_cast<unsigned char*>(&bytes[0]), count, timeoutMs)) {
        return "<failed>";
    }
    return bytes;
}

// Waits (bounded) until the port has received count bytes.
bool AwaitPending(Port& port, int count) {
    for (int waited = 0; waited < 5000; waited += 5) {
        if (port.PendingInput() >= count) {
            return port.PendingInput() == count;
        }
        SleepMs(5);
    }
    return false;
}

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; ++at) {
        bytes[at] = static_cast<char>((at * 31 + at / 251) & 0xFF);
    }
    return bytes;
}

class TcpPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer_.ok());
        port_ = TcpPort::Open({"127.0.0.1", peer_.Port()}).port;
        ASSERT_TRUE(port_);
        ASSERT_TRUE(peer_.Accept(5000));
    }

    TcpListener peer_;
    std::unique_ptr<TcpPort> port_;
};

TEST_F(TcpPortTest, MovesBytesBothWays) {
    EXPECT_TRUE(Write(*port_, "ATI\r"));
    EXPECT_EQ(peer_.Receive(4, 2000), "ATI\r");
    peer_.Send("ELM327 v1.5\r\r>");
    EXPECT_EQ(Read(*port_, 6), "ELM327");
    EXPECT_EQ(Read(*port_, 8), " v1.5\r\r>");
    EXPECT_EQ(port_->SetBaudRate(2000000), 1);
    EXPECT_EQ(port_->SetBaudRate(-1), 1);
}

TEST_F(TcpPortTest, LargeBlocksArriveWholeAndInOrder) {
    const std::string out = Pattern(100000);
    EXPECT_TRUE(Write(*port_, out, 5000));
    EXPECT_EQ(peer_.Receive(out.size(), 5000), out);
    const std::string in = Pattern(70001);
    peer_.Send(in);
    EXPECT_EQ(Read(*port_, 70001, 5000), in);
}

TEST_F(TcpPortTest, ReadWaitsForAllBytesOrFailsTakingNothing) {
    peer_.Send("ab");
    uint32_t start = TickCountMs();
    EXPECT_EQ(Read(*port_, 3, 300), "<failed>");
    uint32_t elapsed = TickCountMs() - start;
    EXPECT_GE(elapsed, 300u);
    EXPECT_LT(elapsed, 3000u);
    EXPECT_EQ(port_->PendingInput(), 2);
    peer_.Send("c");
    EXPECT_EQ(Read(*port_, 3), "abc");
    EXPECT_EQ(Read(*port_, 1, 0), "<failed>");
}

TEST_F(TcpPortTest, CountsOfZeroAndBelow) {
    unsigned char byte = 0;
    EXPECT_TRUE(port_->Read(&byte, 0, 0));
    EXPECT_FALSE(port_->Read(&byte, -1, 100));
    EXPECT_TRUE(port_->Write(&byte, 0, 0));
    EXPECT_FALSE(port_->Write(&byte, -1, 100));
    EXPECT_FALSE(port_->Write(nullptr, 1, 100));
    EXPECT_EQ(peer_.Receive(1, 100), "");
}

TEST_F(TcpPortTest, ClearInputDropsReceivedBytesOnly) {
    peer_.Send("12345");
    ASSERT_TRUE(AwaitPending(*port_, 5));
    port_->ClearInput();
    EXPECT_EQ(port_->PendingInput(), 0);
    peer_.Send("6");
    EXPECT_EQ(Read(*port_, 1), "6");
    EXPECT_TRUE(Write(*port_, "out"));
    port_->ClearInput();
    EXPECT_EQ(peer_.Receive(3, 2000), "out");
}

// The port's I/O thread takes what comes while the caller is elsewhere,
// also after the caller has been reading the socket itself: far more than
// the system's socket buffers hold arrives, and stays for the next Read.
TEST_F(TcpPortTest, BytesComingWhileNobodyReadsAreTakenInTheBackground) {
    // A reader that waits reads the socket itself.
    EXPECT_EQ(Read(*port_, 1, 100), "<failed>");
    peer_.Send("a");
    EXPECT_EQ(Read(*port_, 1), "a");
    const std::string flood = Pattern(32 << 20);
    bool sent = false;
    std::thread sender([&] { sent = peer_.Send(flood); });
    const bool arrived = AwaitPending(*port_, static_cast<int>(flood.size()));
    if (!arrived) {
        peer_.CloseClient();  // ends a send that nobody takes
    }
    sender.join();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(sent);
    EXPECT_EQ(Read(*port_, static_cast<int>(flood.size()), 5000), flood);
}

// With the peer not reading, the socket fills up and the I/O thread cannot
// take more; the write times out but its bytes still go out later, in order.
TEST(TcpPortStallTest, TimedOutWriteStaysQueuedAndGoesOutLater) {
    TcpListener peer(4096);
    ASSERT_TRUE(peer.ok());
    auto port = TcpPort::Open({"127.0.0.1", peer.Port()}).port;
    ASSERT_TRUE(port);
    ASSERT_TRUE(peer.Accept(5000));
    const std::string big = Pattern(6 << 20);
    EXPECT_FALSE(Write(*port, big, 300));
    EXPECT_FALSE(Write(*port, "tail", 0));
    EXPECT_EQ(peer.Receive(big.size() + 4, 30000), big + "tail");
}

// A lost link is noticed at once: reads short of bytes and writes fail
// without waiting out their time-outs, whether the peer closed the
// connection in order or reset it. What came before the end is still read.
TEST(TcpPortLostLinkTest, ReadAndWriteFailAtOnceAfterThePeerCloses) {
    const struct {
        const char* name;
        bool reset;
    } cases[] = {{"closed", false}, {"reset", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcpListener peer;
        ASSERT_TRUE(peer.ok());
        auto port = TcpPort::Open({"127.0.0.1", peer.Port()}).port;
        ASSERT_TRUE(port);
        ASSERT_TRUE(peer.Accept(5000));
        if (!c.reset) {
            peer.Send("last");
            ASSERT_TRUE(AwaitPending(*port, 4));
        }
        const uint32_t start = TickCountMs();
        c.reset ? peer.ResetClient() : peer.CloseClient();
        if (!c.reset) {
            EXPECT_EQ(Read(*port, 4), "last");
        }
        EXPECT_EQ(Read(*port, 1, 20000), "<failed>");
        EXPECT_FALSE(Write(*port, "ATI\r", 20000));
        // Far below the time-outs; a link that waited them out takes 40 s.
        EXPECT_LT(TickCountMs() - start, 10000u);
        EXPECT_EQ(Read(*port, 1, 20000), "<failed>");
        port.reset();  // stops a thread that has seen the end of the stream
    }
}

TEST(TcpPortOpenTest, FailsForBadOrUnreachableEndpoints) {
    TcpListener closed;
    ASSERT_TRUE(closed.ok());
    const int refusedPort = closed.Port();
    closed.CloseListener();  // nothing listens there any more

    TcpListener open;
    ASSERT_TRUE(open.ok());
    struct Case {
        std::string address;
        int port;
        OpenFailure failure;
    };
    const Case cases[] = {
        {"127.0.0.1", refusedPort, OpenFailure::kNotFound},
        {"127.0.0.1", 0, OpenFailure::kBadSettings},
        {"127.0.0.1", -1, OpenFailure::kBadSettings},
        // Would wrap onto the live port.
        {"127.0.0.1", open.Port() + 65536, OpenFailure::kBadSettings},
        {"not.an.address", open.Port(), OpenFailure::kBadSettings},
        {"", open.Port(), OpenFailure::kBadSettings},
        {"255.255.255.255", open.Port(), OpenFailure::kBadSettings},
    };
    for (const Case& c : cases) {
        OpenResult<TcpPort> opened = TcpPort::Open({c.address, c.port});
        EXPECT_FALSE(opened.port) << c.address << ":" << c.port;
        EXPECT_EQ(opened.failure, c.failure) << c.address << ":" << c.port;
    }
    EXPECT_FALSE(open.Accept(0));
}

// The connection string's text reaches the listener, read as the link reads it.
TEST(TcpPortOpenTest, ConnectionStringReachesTheListener) {
    TcpListener peer;
    ASSERT_TRUE(peer.ok());
    for (const char* address : {"127.0.0.1", "127.1", "0x7f.0.0.1"}) {
        const std::string link = std::string("tcp|") + address + ": " + peer.PortText() + "xyz";
        OpenedPort opened = OpenPort(ParseConnectionString(link).settings, 3);
        ASSERT_TRUE(opened.port) << link;
        EXPECT_TRUE(peer.Accept(5000)) << link;
        EXPECT_TRUE(Write(*opened.port, "hi"));
        EXPECT_EQ(peer.Receive(2, 2000), "hi");
    }
}

}  // namespace
}  // namespace zentrik
