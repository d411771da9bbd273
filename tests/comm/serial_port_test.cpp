// SerialPort against a real serial line: a pty pair on Linux, a pty-backed
// Wine COM port on Windows (see serial_peer.h).
#include "comm/serial_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/open_port.h"
#include "comm/runtime.h"
#include "comm/traffic_log.h"
#include "log_lines.h"
#include "serial_peer.h"
#include "support/log_level_guard.h"
#include "support/temp_folder.h"

namespace zentrik {
namespace {

using testing::LogLevelGuard;
using testing::ReadLines;
using testing::SerialPeer;
using testing::TempFolder;
using testing::WithoutTimeStamps;

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        peer_ = SerialPeer::Create(why);
        if (!peer_) {
            GTEST_SKIP() << why;
        }
    }

    SerialSettings Settings(int rate = 115200) { return {peer_->PortName(), rate}; }

    // Null, with a failure noted, when the port does not open.
    std::unique_ptr<SerialPort> Open(int rate = 115200) {
        std::unique_ptr<SerialPort> port = SerialPort::Open(Settings(rate)).port;
        EXPECT_TRUE(port) << "opening " << peer_->PortName() << " at " << rate;
        return port;
    }

    // Waits (bounded) until the port holds count received bytes.
    static bool AwaitPending(Port& port, int count) {
        for (int waited = 0; waited < 5000; waited += 5) {
            if (port.PendingInput() >= count) {
                return port.PendingInput() == count;
            }
            SleepMs(5);
        }
        return false;
    }

    static bool Write(Port& port, const std::string& bytes, int timeoutMs = 2000) {
        return port.Write(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()), timeoutMs);
    }

    // Exactly count bytes, or "<failed>".
    static std::string Read(Port& port, int count, int timeoutMs = 2000) {
        std::string bytes(static_cast<size_t>(count), '\0');
        if (!port.Read(reinterpret_cast<unsigned char*>(&bytes[0]), count, timeoutMs)) {
            return "<failed>";
        }
        return bytes;
    }

    std::unique_ptr<SerialPeer> peer_;
};

TEST_F(SerialPortTest, MovesBytesBothWays) {
    auto port = Open();
    ASSERT_TRUE(port);
    EXPECT_TRUE(Write(*port, "ATI\r"));
    EXPECT_EQ(peer_->Receive(4, 2000), "ATI\r");
    peer_->Send("ELM327 v1.5\r\r>");
    EXPECT_EQ(Read(*port, 5), "ELM32");
    EXPECT_EQ(Read(*port, 1), "7");  // served from what already came
    EXPECT_EQ(Read(*port, 8), " v1.5\r\r>");
}

// A cooked line would turn CR into LF, swallow XON/XOFF or act on ^C.
TEST_F(SerialPortTest, PassesEveryByteValueUnchanged) {
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all += static_cast<char>(value);
    }
    auto port = Open();
    ASSERT_TRUE(port);
    EXPECT_TRUE(Write(*port, all));
    EXPECT_EQ(peer_->Receive(256, 3000), all);
    peer_->Send(all);
    EXPECT_EQ(Read(*port, 256, 3000), all);
}

TEST_F(SerialPortTest, SilentReadFailsAtItsDeadlineAndLaterBytesWait) {
    auto port = Open();
    ASSERT_TRUE(port);
    unsigned char byte = 0;
    uint32_t start = TickCountMs();
    EXPECT_FALSE(port->Read(&byte, 1, 2000));
    uint32_t elapsed = TickCountMs() - start;
    EXPECT_GE(elapsed, 2000u);
    EXPECT_LT(elapsed, 6000u);
    // Bytes that come after a failed Read are there for the next one.
    peer_->Send("z");
    EXPECT_EQ(Read(*port, 1), "z");
}

TEST_F(SerialPortTest, ByteArrivingBeforeTheDeadlineIsDelivered) {
    auto port = Open();
    ASSERT_TRUE(port);
    peer_->Send("k", 1500);
    uint32_t start = TickCountMs();
    EXPECT_EQ(Read(*port, 1, 2000), "k");
    EXPECT_GE(TickCountMs() - start, 1000u);
}

TEST_F(SerialPortTest, PartlyArrivedBlockFailsAtTheDeadline) {
    auto port = Open();
    ASSERT_TRUE(port);
    peer_->Send("ab");
    uint32_t start = TickCountMs();
    EXPECT_EQ(Read(*port, 3, 300), "<failed>");
    EXPECT_GE(TickCountMs() - start, 300u);
}

// A device that goes away (a USB adapter pulled, a Bluetooth link lost) is
// noticed at once: reads and writes fail long before their time-outs, and
// never spin until then.
TEST_F(SerialPortTest, HangUpFailsReadAndWriteAtOnce) {
    auto port = Open();
    ASSERT_TRUE(port);
    peer_->HangUp();
    unsigned char byte = 0;
    const uint32_t start = TickCountMs();
    EXPECT_FALSE(port->Read(&byte, 1, 20000));
    EXPECT_FALSE(port->Write(&byte, 1, 20000));
    EXPECT_FALSE(port->Read(&byte, 1, 20000));
    EXPECT_LT(TickCountMs() - start, 10000u);
}

TEST_F(SerialPortTest, CountsOfZeroAndBelow) {
    auto port = Open();
    ASSERT_TRUE(port);
    unsigned char byte = 0;
    EXPECT_TRUE(port->Read(&byte, 0, 0));
    EXPECT_TRUE(port->Read(nullptr, 0, 1000));
    EXPECT_FALSE(port->Read(&byte, -1, 1000));
    EXPECT_TRUE(port->Write(&byte, 0, 0));
    EXPECT_FALSE(port->Write(&byte, -5, 1000));
    EXPECT_FALSE(port->Read(nullptr, 1, 10));
    EXPECT_FALSE(port->Write(nullptr, 1, 10));
    EXPECT_EQ(peer_->Receive(1, 100), "");
}

// Pending bytes are those in the driver and those already taken from it.
TEST_F(SerialPortTest, PendingInputCountsWhatAReadGetsAtOnce) {
    auto port = Open();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->PendingInput(), 0);
    peer_->Send("abc");
    ASSERT_TRUE(AwaitPending(*port, 3));
    EXPECT_EQ(Read(*port, 1, 0), "a");  // "bc" came along in the same block
    EXPECT_EQ(port->PendingInput(), 2);
    peer_->Send("de");
    ASSERT_TRUE(AwaitPending(*port, 4));
    EXPECT_EQ(Read(*port, 4, 0), "bcde");
    EXPECT_EQ(port->PendingInput(), 0);
}

TEST_F(SerialPortTest, ClearInputDropsWhatWasAlreadyTaken) {
    auto port = Open();
    ASSERT_TRUE(port);
    peer_->Send("abc");
    EXPECT_EQ(Read(*port, 1), "a");  // "bc" came along in the same block
    port->ClearInput();
    EXPECT_EQ(port->PendingInput(), 0);
    peer_->Send("z");
    EXPECT_EQ(Read(*port, 1), "z");
}

TEST_F(SerialPortTest, SetBaudRateChangesTheLineSpeed) {
    auto port = Open();
    ASSERT_TRUE(port);
    EXPECT_EQ(peer_->LineSpeed(), 115200);
    EXPECT_EQ(port->SetBaudRate(2000000), 1);
    EXPECT_EQ(peer_->LineSpeed(), 2000000);
    EXPECT_TRUE(Write(*port, "fast"));
    EXPECT_EQ(peer_->Receive(4, 2000), "fast");
    EXPECT_EQ(port->SetBaudRate(115200), 1);
    EXPECT_EQ(peer_->LineSpeed(), 115200);
    EXPECT_TRUE(Write(*port, "slow"));
    EXPECT_EQ(peer_->Receive(4, 2000), "slow");
}

// A line at an unknown speed is of no use: the device is closed, every
// later transfer fails at once, and the device is free for a new open.
TEST_F(SerialPortTest, RefusedRateClosesThePort) {
    for (int rate : {0, -9600}) {
        auto port = Open();
        ASSERT_TRUE(port);
        port->ClearInput();  // what the last round's port left unread
        peer_->Send("x");
        ASSERT_TRUE(AwaitPending(*port, 1)) << rate;
        EXPECT_EQ(port->SetBaudRate(rate), -1) << rate;
        EXPECT_EQ(port->PendingInput(), 0);
        const uint32_t start = TickCountMs();
        EXPECT_EQ(Read(*port, 1, 5000), "<failed>");
        EXPECT_LT(TickCountMs() - start, 2500u);
        EXPECT_FALSE(Write(*port, "x"));
        port->ClearInput();
        EXPECT_EQ(port->SetBaudRate(115200), -1);
    }
    EXPECT_TRUE(Open());
}

// From the connection string's text to the line: the rate is the text's
// leading number, and one that is not above 0 touches no device.
TEST_F(SerialPortTest, RateTextOfTheConnectionStringSetsTheLine) {
    struct Case {
        const char* baud;
        int rate;  // 0: the open must fail
    };
    const Case cases[] = {
        {"115200", 115200}, {"115200abc", 115200},
        {" 9600", 9600},    {"+57600", 57600},
        {"38400:1", 38400}, {"", 0},
        {"abc", 0},         {"0", 0},
        {"-9600", 0},
    };
    for (const Case& c : cases) {
        const std::string link = "com|" + peer_->PortName() + ":" + c.baud;
        OpenedPort opened = OpenPort(ParseConnectionString(link).settings, 3);
        EXPECT_EQ(opened.port != nullptr, c.rate != 0) << link;
        if (c.rate != 0) {
            EXPECT_EQ(peer_->LineSpeed(), c.rate) << link;
        } else {
            EXPECT_EQ(opened.failure, OpenFailure::kBadSettings) << link;
        }
    }
}

TEST_F(SerialPortTest, BadNamesDoNotOpen) {
    struct Case {
        std::string name;
        OpenFailure failure;
    };
    const Case cases[] = {
        {peer_->PortName() + "9", OpenFailure::kNotFound},
        {std::string(64, 'A'), OpenFailure::kBadSettings},
    };
    for (const Case& c : cases) {
        OpenResult<SerialPort> opened = SerialPort::Open({c.name, 115200});
        EXPECT_FALSE(opened.port) << c.name;
        EXPECT_EQ(opened.failure, c.failure) << c.name;
    }
    EXPECT_FALSE(SerialPort::Open({"", 115200}).port);
}

TEST_F(SerialPortTest, SecondOpenOfTheSameDeviceFails) {
    auto first = Open();
    ASSERT_TRUE(first);
    OpenResult<SerialPort> second = SerialPort::Open(Settings());
    EXPECT_FALSE(second.port);
    EXPECT_EQ(second.failure, OpenFailure::kBusy);
    // The failed second open leaves the first one working.
    EXPECT_TRUE(Write(*first, "ok"));
    EXPECT_EQ(peer_->Receive(2, 2000), "ok");
    first.reset();
    EXPECT_TRUE(Open());
}

// Runs one short session on the port: open, write, read, an empty read, a
// rate change, close.
void RunSession(SerialPeer& peer, const SerialSettings& settings) {
    std::unique_ptr<SerialPort> port = SerialPort::Open(settings).port;
    ASSERT_TRUE(port);
    const unsigned char out[] = {'A', 'T'};
    EXPECT_TRUE(port->Write(out, 2, 1000));
    peer.Send("\n");
    unsigned char in = 0;
    EXPECT_TRUE(port->Read(&in, 1, 2000));
    EXPECT_TRUE(port->Read(&in, 0, 0));
    EXPECT_EQ(port->SetBaudRate(9600), 1);
}

TEST_F(SerialPortTest, LogsNothingAtLevelsUpToTwo) {
    TempFolder dir(true);
    for (int level : {0, 1, 2}) {
        LogLevelGuard guard(level);
        RunSession(*peer_, Settings());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
}

TEST_F(SerialPortTest, LogsTheSessionAtLevelThree) {
    TempFolder dir(true);
    LogLevelGuard guard(3);
    RunSession(*peer_, Settings());
    const std::string name = peer_->PortName();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("RovizuzodEzazodlog")) {
        files.push_back(entry.path().string());
    }
    ASSERT_EQ(files.size(), 1u);
    const std::string opened = name + ":115200";
    const std::string closed = name + ":9600";
    EXPECT_EQ(WithoutTimeStamps(ReadLines(files[0])),
              (std::vector<std::string>{
                  "ComPort:[len:" + std::to_string(opened.size()) + "]" + opened + " Is Opened!",
                  "  Data[out]:[len:2]4154",
                  "  Data[in]:[len:1]0A",
                  "  Data[in]:[len:0]",
                  "ComPort:[len:" + std::to_string(closed.size()) + "]" + closed + " Is Closed!",
              }));
}

TEST_F(SerialPortTest, FailedOpenAndRefusedRateLogNoClosing) {
    TempFolder dir(true);
    LogLevelGuard guard(3);
    EXPECT_FALSE(SerialPort::Open(Settings(0)).port);
    {
        auto port = Open();
        ASSERT_TRUE(port);
        EXPECT_EQ(port->SetBaudRate(0), -1);
    }
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator("RovizuzodEzazodlog")) {
        lines = WithoutTimeStamps(ReadLines(entry.path().string()));
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" Is Opened!"), std::string::npos);
}

TEST_F(SerialPortTest, UnwritableLogLeavesThePortWorking) {
    TempFolder dir(true);
    LogLevelGuard guard(3);
    // A plain file where the log directory should be: no log can be opened.
    { std::ofstream blocker("RovizuzodEzazodlog"); }
    RunSession(*peer_, Settings());
    EXPECT_TRUE(std::filesystem::is_regular_file("RovizuzodEzazodlog"));
    EXPECT_EQ(std::filesystem::file_size("RovizuzodEzazodlog"), 0u);
}

}  // namespace
}  // namespace zentrik
