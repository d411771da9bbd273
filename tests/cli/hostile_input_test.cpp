// zentrik-fw given LINK and FILE arguments that are no link and no firmware:
// a usage error or the engine's failure text, the matching exit code, soon,
// never a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine/firmware_buffer.h"
#include "support/tcp_listener.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

ChildResult Update(const std::string& link, const std::string& file) {
    return RunChild(ProgramPath("zentrik-fw"), {"update", "--link", link, file});
}

TEST(HostileArguments, LinksThatAreNoLinkEndBeforeAnyJob) {
    TempFolder folder;
    const std::string file = folder.Write("fw.hex", std::string(200, '0'));
    const std::string huge(100000, 'A');
    struct Case {
        const char* name;
        std::string link;
        std::vector<int> exitCodes;  // 2: refused as usage; 3: could not be opened
    };
    const Case cases[] = {
        {"100,000-character device name", "com|/dev/" + huge + ":115200", {2, 3}},
        {"100,000-character rate", "com|/dev/null:" + std::string(100000, '9'), {2, 3}},
        {"100,000-character address", "tcp|" + huge + ":35000", {2, 3}},
        {"100,000-character TCP port", "tcp|127.0.0.1:" + std::string(100000, '9'), {2}},
        {"100,000 characters, nothing else", huge, {2}},
        {"control characters in the name", "com|/dev/\x01\x1b[2J\x7f:115200", {2, 3}},
        {"line end in the address", "tcp|127.0.0.1\r\n:35000", {2, 3}},
        {"escape in the rate", "com|/dev/null:11\x1b[0m", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult result = Update(c.link, file);
        EXPECT_NE(std::find(c.exitCodes.begin(), c.exitCodes.end(), result.exitCode),
                  c.exitCodes.end())
            << "exit " << result.exitCode << "\n"
            << result.out << result.err;
        EXPECT_EQ(result.out.find("File download finished!"), std::string::npos);
        // One clear line, not 100,000 characters of echo.
        EXPECT_LT(result.err.size(), 2000u) << result.err.substr(0, 200);
        EXPECT_FALSE(result.err.empty() && result.out.empty());
    }
}

TEST(HostileArguments, FilesThatAreNoFirmware) {
    TempFolder folder;
    const std::string fifo = folder.Path("fifo.hex");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = folder.Path("dangling.hex");
    ASSERT_EQ(symlink(folder.Path("nowhere.hex").c_str(), dangling.c_str()), 0);
    // Not a file at all: a usage error before any link is opened.
    for (const std::string& path :
         {folder.Root().string(), fifo, std::string("/dev/zero"), dangling}) {
        SCOPED_TRACE(path);
        const ChildResult result = Update("tcp|127.0.0.1:1", path);
        EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
        EXPECT_NE(result.err.find("FILE"), std::string::npos) << result.err;
    }
    // A path with a line end and an escape sequence: named in one line, the
    // terminal never told to do anything.
    const ChildResult strange = Update("tcp|127.0.0.1:1", folder.Path("a\nb\x1b[2J.hex"));
    EXPECT_EQ(strange.exitCode, 2);
    ASSERT_FALSE(strange.err.empty());
    EXPECT_EQ(strange.err.find('\n'), strange.err.size() - 1) << strange.err;
    EXPECT_EQ(strange.err.find('\x1b'), std::string::npos) << strange.err;
    EXPECT_NE(strange.err.find("a\\x0Ab\\x1B[2J.hex"), std::string::npos) << strange.err;

    // Files, but no firmware: the engine refuses them before asking the adapter.
    for (const std::string& path :
         {folder.Write("empty.hex", ""), folder.Write("short.hex", std::string(137, '0')),
          folder.WriteSparse("too-long.hex", kLargestFirmwareSize + 1),
          folder.WriteSparse("gibibytes.hex", 5LL << 30)}) {
        SCOPED_TRACE(path);
        TcpListener adapter;
        ASSERT_TRUE(adapter.ok());
        ChildResult result;
        std::thread job([&] { result = Update("tcp|127.0.0.1:" + adapter.PortText(), path); });
        EXPECT_TRUE(adapter.Accept(30000));
        job.join();
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.out, "Port is opened!\n**Failed** File is Invalid!\n");
    }
}

}  // namespace
}  // namespace zentrik::testing
