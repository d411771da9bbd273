// What only Linux shows of SerialPort: the terminal settings themselves, the
// driver's queue, hang-ups and device paths.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "comm/runtime.h"
#include "comm/serial_port.h"
#include "scratch_dir.h"
#include "support/pty_pair.h"

namespace zentrik {
namespace {

using testing::PtyPair;
using testing::ScratchDir;

ParameterMap Parameters(const std::string& name, const std::string& baud = "115200") {
    return {{"mode", "direct"}, {"name", name}, {"baud", baud}};
}

TEST(SerialPortPosixTest, SetsARawEightBitLineWithoutFlowControl) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    termios cooked{};
    ASSERT_EQ(tcgetattr(pty.SlaveFd(), &cooked), 0);
    cooked.c_iflag |= ICRNL | IXON | INPCK;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cooked.c_cflag |= PARENB | CSTOPB | CRTSCTS | HUPCL;
    ASSERT_EQ(tcsetattr(pty.SlaveFd(), TCSANOW, &cooked), 0);

    bool ok = false;
    SerialPort port(Parameters(pty.SlavePath()), ok);
    ASSERT_TRUE(ok);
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
    bool ok = false;
    SerialPort port(Parameters(pty.SlavePath(), "250000"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(pty.LineSpeed(), 250000);
    EXPECT_EQ(port.SetBaudRate(2000000), 1);
    EXPECT_EQ(pty.LineSpeed(), 2000000);
    EXPECT_EQ(port.SetBaudRate(31250), 1);
    EXPECT_EQ(pty.LineSpeed(), 31250);
}

TEST(SerialPortPosixTest, ClearInputAlsoEmptiesTheDriverQueue) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    bool ok = false;
    SerialPort port(Parameters(pty.SlavePath()), ok);
    ASSERT_TRUE(ok);
    pty.Send("stale");
    ASSERT_TRUE(pty.SlaveHasInput(2000));
    port.ClearInput();
    EXPECT_FALSE(pty.SlaveHasInput(0));
    pty.Send("n");
    unsigned char byte = 0;
    EXPECT_TRUE(port.Read(&byte, 1, 2000));
    EXPECT_EQ(byte, 'n');
}

TEST(SerialPortPosixTest, ZeroTimeOutStillTakesBytesAlreadyThere) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    bool ok = false;
    SerialPort port(Parameters(pty.SlavePath()), ok);
    ASSERT_TRUE(ok);
    pty.Send("w");
    ASSERT_TRUE(pty.SlaveHasInput(2000));
    unsigned char byte = 0;
    EXPECT_TRUE(port.Read(&byte, 1, 0));
    EXPECT_EQ(byte, 'w');
    EXPECT_FALSE(port.Read(&byte, 1, 0));
}

TEST(SerialPortPosixTest, HangUpFailsReadsAtOnceInsteadOfSpinning) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    bool ok = false;
    SerialPort port(Parameters(pty.SlavePath()), ok);
    ASSERT_TRUE(ok);
    pty.HangUp();
    unsigned char byte = 0;
    uint32_t start = TickCountMs();
    EXPECT_FALSE(port.Read(&byte, 1, 10000));
    EXPECT_LT(TickCountMs() - start, 5000u);
    EXPECT_FALSE(port.Write(&byte, 1, 10000));
    EXPECT_LT(TickCountMs() - start, 5000u);
}

// A longer name is refused, never cut: a cut path could open another device.
TEST(SerialPortPosixTest, DevicePathsUpToSixtyThreeCharacters) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ScratchDir dir;
    std::string base = dir.File("t");
    ASSERT_LT(base.size(), 50u);
    std::string longest = base + std::string(63 - base.size(), 'x');
    std::string tooLong = longest + "x";
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), longest.c_str()), 0);
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), tooLong.c_str()), 0);
    bool ok = true;
    { SerialPort port(Parameters(tooLong), ok); }
    EXPECT_FALSE(ok);
    SerialPort port(Parameters(longest), ok);
    EXPECT_TRUE(ok);
}

TEST(SerialPortPosixTest, FilesThatAreNoTerminalDoNotOpen) {
    ScratchDir dir;
    std::string file = dir.File("plain");
    {
        std::FILE* created = std::fopen(file.c_str(), "w");
        std::fclose(created);
    }
    for (const std::string& name : {file, dir.path().string(), std::string("/dev/null")}) {
        bool ok = true;
        SerialPort port(Parameters(name), ok);
        EXPECT_FALSE(ok) << name;
    }
}

}  // namespace
}  // namespace zentrik
