/*
 * Checks TrafficLog, which appends one time-stamped line per call to a file, and
 * TrafficLogPathForToday, which gives a day's log path under a fixed directory only at log level
 * three and above. Each log call writes and flushes before it returns, so the tests read the file
 * back between calls. A log without a usable file answers -1 to every call and creates nothing.
 * Text lines are framed as prefix, "[len:N]", text and suffix, and byte dumps the same way with
 * two hex digits per byte, while logRaw writes its text bare.
 */
#include "comm/traffic_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "comm/hex_digits.h"
#include "log_lines.h"
#include "support/log_level_guard.h"
#include "support/temp_folder.h"

namespace zentrik {
namespace {

using testing::LogLevelGuard;
using testing::ReadLines;
using testing::TempFolder;
using testing::WithoutTimeStamps;

TEST(TrafficLogTest, WritesOneFlushedLinePerCall) {
    TempFolder dir;
    const std::string path = dir.Path("port.log");
    TrafficLog log(path.c_str());
    const unsigned char reply[] = {0x4F, 0x4B, 0x0D, 0x3E};
    const unsigned char lineFeed[] = {0x0A};
    std::vector<unsigned char> big(1000);
    std::string bigDump;
    for (size_t at = 0; at < big.size(); ++at) {
        // Multiplying by 7 and keeping the low byte gives varied values (at 37, 259 wraps to 3),
        // so the 1000-byte dump checks hex digits across the range, all on one line.
        big[at] = static_cast<unsigned char>(at * 7);
        AppendHexByte(bigDump, big[at]);
    }

    // Each call returns the characters of its whole line, stamp and "\n" included.
    const std::string opened = "ComPort:[len:11]COM3:115200 Is Opened!";
    // Worked length: the framed text is 8 + 8 + 11 + 11 = 38 characters, so with the 30 characters
    // the stamp takes and the newline the call returns 69.
    EXPECT_EQ(log.logText("COM3:115200", "ComPort:", " Is Opened!"),
              static_cast<int>(30 + opened.size() + 1));
    // The line is on disk as soon as the call returns.
    EXPECT_EQ(WithoutTimeStamps(ReadLines(path)), std::vector<std::string>{opened});

    EXPECT_GT(log.logBytes(reply, 4, "  Data[in]:", ""), 0);
    EXPECT_GT(log.logBytes(lineFeed, 1, "  Data[in]:", ""), 0);
    // A zero count still writes a line, with an empty dump after the length.
    EXPECT_GT(log.logBytes(reply, 0, "  Data[out]:", ""), 0);
    EXPECT_GT(log.logBytes(big.data(), 1000, "  Data[out]:", "<end"), 0);
    // logRaw returns exactly its input's 10 characters, since it adds neither stamp nor frame.
    EXPECT_EQ(log.logRaw("raw words\n"), 10);
    // A null suffix is taken as none, and empty text still gets its length frame.
    EXPECT_GT(log.logText("", "L:", nullptr), 0);

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 7u);
    for (size_t at = 0; at < lines.size(); ++at) {
        // Only the raw line, index 5, lacks a stamp.
        EXPECT_EQ(testing::HasTimeStamp(lines[at]), at != 5) << lines[at];
    }
    EXPECT_EQ(WithoutTimeStamps(lines), (std::vector<std::string>{
                                            opened,
                                            "  Data[in]:[len:4]4F4B0D3E",
                                            "  Data[in]:[len:1]0A",
                                            "  Data[out]:[len:0]",
                                            "  Data[out]:[len:1000]" + bigDump + "<end",
                                            "raw words",
                                            "L:[len:0]",
                                        }));
}

TEST(TrafficLogTest, AppendsToAnExistingFile) {
    TempFolder dir;
    const std::string path = dir.Path("port.log");
    {
        // The first log is gone before the second opens, and its line survives: opening appends
        // rather than truncating.
        TrafficLog first(path.c_str());
        first.logRaw("first\n");
    }
    TrafficLog second(path.c_str());
    second.logRaw("second\n");
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"first", "second"}));
}

TEST(TrafficLogTest, WithoutAFileEveryCallReturnsMinusOne) {
    TempFolder dir;
    const std::string directory = dir.Root().string();  // cannot be opened as a file
    const unsigned char byte[] = {1};
    // A null path, an empty path and a directory all leave the log without a file.
    for (const char* path : {static_cast<const char*>(nullptr), "", directory.c_str()}) {
        TrafficLog log(path);
        EXPECT_EQ(log.logText("COM3:115200", "ComPort:", " Is Opened!"), -1);
        EXPECT_EQ(log.logBytes(byte, 1, "  Data[in]:", ""), -1);
        EXPECT_EQ(log.logRaw("x"), -1);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
}

TEST(TrafficLogTest, RefusesImpossibleDumps) {
    TempFolder dir;
    const std::string path = dir.Path("port.log");
    TrafficLog log(path.c_str());
    const unsigned char byte[] = {1};
    // A negative count, or null data with a positive count, is refused before anything is written,
    // so the file stays empty.
    EXPECT_EQ(log.logBytes(byte, -1, "  Data[in]:", ""), -1);
    EXPECT_EQ(log.logBytes(nullptr, 3, "  Data[in]:", ""), -1);
    EXPECT_TRUE(ReadLines(path).empty());
}

std::string TodaysFileName() {
    std::time_t now = std::time(nullptr);
    char name[32];
    std::strftime(name, sizeof name, "port%Y%m%d.log", std::localtime(&now));
    return name;
}

TEST(TrafficLogPathTest, OnlyAboveLevelTwoMakesTheDirectory) {
    TempFolder dir(true);
    for (int level : {0, 1, 2}) {
        LogLevelGuard guard(level);
        EXPECT_EQ(TrafficLogPathForToday(), "") << level;
    }
    EXPECT_FALSE(std::filesystem::exists("RovizuzodEzazodlog"));

    LogLevelGuard guard(3);
    // Taking today's name before and after the call lets the check pass when the date turns over
    // between them.
    const std::string before = TodaysFileName();
    const std::string path = TrafficLogPathForToday();
    const std::string after = TodaysFileName();
    const std::string directory = "RovizuzodEzazodlog";
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    EXPECT_TRUE(path == directory + separator + before || path == directory + separator + after)
        << path;
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    // A second call finds the directory there and gives the same file.
    EXPECT_TRUE(TrafficLogPathForToday() == path || TodaysFileName() != after);
}

}  // namespace
}  // namespace zentrik
