// SerialPort against a real serial line: a pty pair on Linux, a pty-backed
// Wine COM port on Windows (see serial_peer.h).
#include "comm/serial_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/runtime.h"
#include "comm/traffic_log.h"
#include "log_lines.h"
#include "scratch_dir.h"
#include "serial_peer.h"

namespace zentrik {
namespace {

using testing::ReadLines;
using testing::ScratchDir;
using testing::SerialPeer;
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

    ParameterMap Parameters(const std::string& baud) { return Named(peer_->PortName(), baud); }

    static ParameterMap Named(const std::string& name, const std::string& baud) {
        return {{"mode", "direct"}, {"name", name}, {"baud", baud}};
    }

    std::unique_ptr<SerialPort> Open(const std::string& baud = "115200") {
        bool ok = false;
        std::unique_ptr<SerialPort> port(new SerialPort(Parameters(baud), ok));
        EXPECT_TRUE(ok) << "opening " << peer_->PortName() << " at " << baud;
        EXPECT_TRUE(port->IsOpen());
        return port;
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
    EXPECT_TRUE(Write(*port, "ATI\r"));
    EXPECT_EQ(peer_->Receive(4, 2000), "ATI\r");
    peer_->Send("ELM327 v1.5\r\r>");
    EXPECT_EQ(Read(*port, 5), "ELM32");
    EXPECT_EQ(Read(*port, 1), "7");  // served from what already came
    EXPECT_EQ(Read(*port, 8), " v1.5\r\r>");
    EXPECT_EQ(port->PendingInput(), 0);
    EXPECT_EQ(port->TakeConnection(ParameterMap(), 100), nullptr);
}

// A cooked line would turn CR into LF, swallow XON/XOFF or act on ^C.
TEST_F(SerialPortTest, PassesEveryByteValueUnchanged) {
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all += static_cast<char>(value);
    }
    auto port = Open();
    EXPECT_TRUE(Write(*port, all));
    EXPECT_EQ(peer_->Receive(256, 3000), all);
    peer_->Send(all);
    EXPECT_EQ(Read(*port, 256, 3000), all);
}

TEST_F(SerialPortTest, SilentReadFailsAtItsDeadlineAndLaterBytesWait) {
    auto port = Open();
    unsigned char byte = 0;
    uint32_t start = TickCountMs();
    EXPECT_FALSE(port->Read(&byte, 1, 2000));
    uint32_t elapsed = TickCountMs() - start;
    EXPECT_GE(elapsed, 2000u);
    EXPECT_LT(elapsed, 6000u);
    EXPECT_TRUE(port->IsOpen());
    // Bytes that come after a failed Read are there for the next one.
    peer_->Send("z");
    EXPECT_EQ(Read(*port, 1), "z");
}

TEST_F(SerialPortTest, ByteArrivingBeforeTheDeadlineIsDelivered) {
    auto port = Open();
    peer_->Send("k", 1500);
    uint32_t start = TickCountMs();
    EXPECT_EQ(Read(*port, 1, 2000), "k");
    EXPECT_GE(TickCountMs() - start, 1000u);
}

TEST_F(SerialPortTest, PartlyArrivedBlockFailsAtTheDeadline) {
    auto port = Open();
    peer_->Send("ab");
    uint32_t start = TickCountMs();
    EXPECT_EQ(Read(*port, 3, 300), "<failed>");
    EXPECT_GE(TickCountMs() - start, 300u);
}

TEST_F(SerialPortTest, CountsOfZeroAndBelow) {
    auto port = Open();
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

TEST_F(SerialPortTest, ClearInputDropsWhatWasAlreadyTaken) {
    auto port = Open();
    peer_->Send("abc");
    EXPECT_EQ(Read(*port, 1), "a");  // "bc" came along in the same block
    port->ClearInput();
    peer_->Send("z");
    EXPECT_EQ(Read(*port, 1), "z");
}

TEST_F(SerialPortTest, ClosedPortRefusesIoUntilReopened) {
    auto port = Open();
    port->Close();
    port->Close();
    EXPECT_FALSE(port->IsOpen());
    unsigned char byte = 'x';
    EXPECT_FALSE(port->Read(&byte, 1, 10));
    EXPECT_FALSE(port->Read(&byte, 0, 10));
    EXPECT_FALSE(port->Write(&byte, 1, 10));
    port->ClearInput();
    // The rate is kept even though the closed port cannot take it now.
    EXPECT_EQ(port->SetBaudRate(9600), -1);
    ASSERT_TRUE(port->Reopen());
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(peer_->LineSpeed(), 9600);
    EXPECT_TRUE(Write(*port, "up"));
    EXPECT_EQ(peer_->Receive(2, 2000), "up");
    // Reopening an open port closes it first.
    ASSERT_TRUE(port->Reopen());
    peer_->Send("!");
    EXPECT_EQ(Read(*port, 1), "!");
}

TEST_F(SerialPortTest, SetBaudRateChangesTheLineSpeed) {
    auto port = Open();
    EXPECT_EQ(peer_->LineSpeed(), 115200);
    EXPECT_EQ(port->SetBaudRate(2000000), 1);
    EXPECT_EQ(peer_->LineSpeed(), 2000000);
    EXPECT_TRUE(Write(*port, "fast"));
    EXPECT_EQ(peer_->Receive(4, 2000), "fast");
    EXPECT_EQ(port->SetBaudRate(115200), 1);
    EXPECT_EQ(peer_->LineSpeed(), 115200);
    EXPECT_TRUE(port->IsOpen());
}

TEST_F(SerialPortTest, RefusedRateClosesThePort) {
    auto port = Open();
    for (int rate : {0, -9600}) {
        ASSERT_TRUE(port->Reopen());
        EXPECT_EQ(port->SetBaudRate(rate), -1) << rate;
        EXPECT_FALSE(port->IsOpen());
        EXPECT_FALSE(Write(*port, "x"));
        EXPECT_FALSE(port->Reopen()) << "the refused rate is the stored one";
        EXPECT_EQ(port->SetBaudRate(115200), -1);
    }
    EXPECT_TRUE(port->Reopen());
}

TEST_F(SerialPortTest, BaudTextIsReadAsItsLeadingNumber) {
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
        bool ok = !c.rate;
        SerialPort port(Parameters(c.baud), ok);
        EXPECT_EQ(ok, c.rate != 0) << '"' << c.baud << '"';
        EXPECT_EQ(port.IsOpen(), ok);
        if (ok) {
            EXPECT_EQ(peer_->LineSpeed(), c.rate) << '"' << c.baud << '"';
        }
    }
}

TEST_F(SerialPortTest, BadNamesDoNotOpen) {
    const std::string missing = peer_->PortName() + "9";
    for (const std::string& name : {std::string(), missing, std::string(64, 'A')}) {
        bool ok = true;
        SerialPort port(Named(name, "115200"), ok);
        EXPECT_FALSE(ok) << '"' << name << '"';
        EXPECT_FALSE(port.IsOpen());
        unsigned char byte = 0;
        EXPECT_FALSE(port.Read(&byte, 1, 10));
        EXPECT_EQ(port.SetBaudRate(9600), -1);
    }
    bool ok = true;
    SerialPort noParameters(ParameterMap(), ok);
    EXPECT_FALSE(ok);
}

TEST_F(SerialPortTest, SecondOpenOfTheSameDeviceFails) {
    auto first = Open();
    bool ok = true;
    SerialPort second(Parameters("115200"), ok);
    EXPECT_FALSE(ok);
    // The failed second open leaves the first one working.
    EXPECT_TRUE(Write(*first, "ok"));
    EXPECT_EQ(peer_->Receive(2, 2000), "ok");
    first.reset();
    SerialPort third(Parameters("115200"), ok);
    EXPECT_TRUE(ok);
}

class LogLevelGuard {
  public:
    explicit LogLevelGuard(int level) : saved_(logLevel) { logLevel = level; }
    ~LogLevelGuard() { logLevel = saved_; }

  private:
    int saved_;
};

// Runs one short session on the port: open, write, read, an empty read, a
// rate change, close.
void RunSession(SerialPeer& peer, const ParameterMap& parameters) {
    bool ok = false;
    SerialPort port(parameters, ok);
    ASSERT_TRUE(ok);
    const unsigned char out[] = {'A', 'T'};
    EXPECT_TRUE(port.Write(out, 2, 1000));
    peer.Send("\n");
    unsigned char in = 0;
    EXPECT_TRUE(port.Read(&in, 1, 2000));
    EXPECT_TRUE(port.Read(&in, 0, 0));
    EXPECT_EQ(port.SetBaudRate(9600), 1);
}

TEST_F(SerialPortTest, LogsNothingAtLevelsUpToTwo) {
    ScratchDir dir(true);
    for (int level : {0, 1, 2}) {
        LogLevelGuard guard(level);
        RunSession(*peer_, Parameters("115200"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(SerialPortTest, LogsTheSessionAtLevelThree) {
    ScratchDir dir(true);
    LogLevelGuard guard(3);
    RunSession(*peer_, Parameters("115200abc"));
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
    ScratchDir dir(true);
    LogLevelGuard guard(3);
    bool ok = true;
    { SerialPort refused(Parameters("0"), ok); }
    EXPECT_FALSE(ok);
    {
        SerialPort port(Parameters("115200"), ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(port.SetBaudRate(0), -1);
    }
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator("RovizuzodEzazodlog")) {
        lines = WithoutTimeStamps(ReadLines(entry.path().string()));
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" Is Opened!"), std::string::npos);
}

TEST_F(SerialPortTest, UnwritableLogLeavesThePortWorking) {
    ScratchDir dir(true);
    LogLevelGuard guard(3);
    // A plain file where the log directory should be: no log can be opened.
    { std::ofstream blocker("RovizuzodEzazodlog"); }
    RunSession(*peer_, Parameters("115200"));
    EXPECT_TRUE(std::filesystem::is_regular_file("RovizuzodEzazodlog"));
    EXPECT_EQ(std::filesystem::file_size("RovizuzodEzazodlog"), 0u);
}

}  // namespace
}  // namespace zentrik
