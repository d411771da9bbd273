// What only Linux shows of SerialPort: the terminal settings themselves, the
// driver's queue, hang-ups and device paths.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "comm/runtime.h"
#include "comm/serial_port.h"
#include "support/pty_pair.h"
#include "support/temp_folder.h"

namespace zentrik {
namespace {

using testing::PtyPair;
using testing::TempFolder;

// Opens at the given rate and keeps only the port, which is null when opening failed.
std::unique_ptr<SerialPort> Open(const std::string& name, int rate = 115200) {
    return SerialPort::Open({name, rate}).port;
}

TEST(SerialPortPosixTest, SetsARawEightBitLineWithoutFlowControl) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // The slave is first set to a cooked line: translation, echo, parity, two stop bits, hardware
    // flow and hang-up on close. The checks below then show that opening clears each of these,
    // rather than just finding a pty that was raw already.
    termios cooked{};
    ASSERT_EQ(tcgetattr(pty.SlaveFd(), &cooked), 0);
    cooked.c_iflag |= ICRNL | IXON | INPCK;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cooked.c_cflag |= PARENB | CSTOPB | CRTSCTS | HUPCL;
    ASSERT_EQ(tcsetattr(pty.SlaveFd(), TCSANOW, &cooked), 0);

    auto port = Open(pty.SlavePath());
    ASSERT_TRUE(port);
    termios line{};
    ASSERT_EQ(tcgetattr(pty.SlaveFd(), &line), 0);
    EXPECT_EQ(line.c_iflag, 0u);
    EXPECT_EQ(line.c_oflag, 0u);
    EXPECT_EQ(line.c_lflag, 0u);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(pty.LineSpeed(), 115200);
    // A rate of the standard table keeps its classic code, which every tool reads.
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B115200));
}

TEST(SerialPortPosixTest, TakesRatesOutsideTheStandardTable) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto port = Open(pty.SlavePath(), 250000);
    ASSERT_TRUE(port);
    EXPECT_EQ(pty.LineSpeed(), 250000);
    // SetBaudRate returns 1 on success, and the peer reads back each new rate.
    EXPECT_EQ(port->SetBaudRate(2000000), 1);
    EXPECT_EQ(pty.LineSpeed(), 2000000);
    EXPECT_EQ(port->SetBaudRate(31250), 1);
    EXPECT_EQ(pty.LineSpeed(), 31250);
}

TEST(SerialPortPosixTest, ClearInputAlsoEmptiesTheDriverQueue) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto port = Open(pty.SlavePath());
    ASSERT_TRUE(port);
    pty.Send("stale");
    // Waiting until the slave sees the bytes makes sure they sit in the driver's queue before the
    // port is asked about them.
    ASSERT_TRUE(pty.SlaveHasInput(2000));
    EXPECT_EQ(port->PendingInput(), 5);
    // ClearInput must flush the driver's queue as well, or the 5 stale bytes would still be read.
    port->ClearInput();
    EXPECT_FALSE(pty.SlaveHasInput(0));
    EXPECT_EQ(port->PendingInput(), 0);
    // After the flush, new bytes still arrive through the port.
    pty.Send("n");
    unsigned char byte = 0;
    EXPECT_TRUE(port->Read(&byte, 1, 2000));
    EXPECT_EQ(byte, 'n');
}

TEST(SerialPortPosixTest, ZeroTimeOutStillTakesBytesAlreadyThere) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto port = Open(pty.SlavePath());
    ASSERT_TRUE(port);
    pty.Send("w");
    ASSERT_TRUE(pty.SlaveHasInput(2000));
    unsigned char byte = 0;
    // A zero timeout still returns the byte already queued, then fails at once when nothing is
    // left.
    EXPECT_TRUE(port->Read(&byte, 1, 0));
    EXPECT_EQ(byte, 'w');
    EXPECT_FALSE(port->Read(&byte, 1, 0));
}

// A longer name is refused, never cut: a cut path could open another device.
TEST(SerialPortPosixTest, DevicePathsUpToSixtyThreeCharacters) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TempFolder dir;
    std::string base = dir.Path("t");
    // base stays under 50 characters, so padding with 'x' gives one path of exactly 63 characters
    // and one of 64. Both are links to the pty slave.
    ASSERT_LT(base.size(), 50u);
    std::string longest = base + std::string(63 - base.size(), 'x');
    std::string tooLong = longest + "x";
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), longest.c_str()), 0);
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), tooLong.c_str()), 0);
    // The 64-character name is refused as bad settings, even though the link it names exists.
    EXPECT_EQ(SerialPort::Open({tooLong, 115200}).failure, OpenFailure::kBadSettings);
    EXPECT_TRUE(Open(longest));
}

TEST(SerialPortPosixTest, WhatIsNoSerialLineDoesNotOpen) {
    TempFolder dir;
    std::string file = dir.Path("plain");
    {
        std::FILE* created = std::fopen(file.c_str(), "w");
        std::fclose(created);
    }
    struct Case {
        std::string name;
        OpenFailure failure;
    };
    // A plain file, a directory and /dev/null all exist but are no serial line, so they give
    // kLineRefused. A missing path and the empty name give kNotFound.
    const Case cases[] = {
        {file, OpenFailure::kLineRefused},
        {dir.Root().string(), OpenFailure::kLineRefused},
        {"/dev/null", OpenFailure::kLineRefused},
        {dir.Path("missing"), OpenFailure::kNotFound},
        {"", OpenFailure::kNotFound},
    };
    for (const Case& c : cases) {
        OpenResult<SerialPort> opened = SerialPort::Open({c.name, 115200});
        EXPECT_FALSE(opened.port) << c.name;
        EXPECT_EQ(opened.failure, c.failure) << c.name;
    }
}

}  // namespace
}  // namespace zentrik
