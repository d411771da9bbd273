// zentrik-adapter-sim from the outside: where it says it serves, serving
// until a stop signal, usage errors, and sample firmware files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comm/runtime.h"
#include "comm/serial_port.h"
#include "comm/tcp_port.h"
#include "engine/command_channel.h"
#include "engine/firmware_parsers.h"

namespace zentrik::sim {
namespace {

// The tool as a child process with its stdout and stderr on pipes.
class Tool {
  public:
    // The pipes are close-on-exec, so the tool inherits only the copies that dup2 places on
    // descriptors 1 and 2, which dup2 leaves open across exec. If a pipe cannot be made, no child
    // starts and pid_ stays -1.
    explicit Tool(const std::vector<std::string>& args) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        // This is the child branch, which points its stdout and stderr at the pipes and replaces
        // itself with the tool. If execv fails, the child ends with code 127.
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            std::vector<char*> argv;
            // argv[0] is the tool's path, the test's arguments follow, and a null pointer ends the
            // list as execv requires.
            argv.push_back(const_cast<char*>(ZENTRIK_SIM_TOOL));
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(ZENTRIK_SIM_TOOL, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The parent closes its own write ends, so a read here sees end of file once the child's
        // copies close. Err depends on this.
        out_ = out[0];
        err_ = err[0];
    }
    // The child is killed and reaped only when Stop has not recorded its exit. That way no child
    // outlives the test.
    ~Tool() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    // The first line on stdout, waited for up to boundMs.
    std::string FirstLine(int boundMs) {
        // The line is read one byte at a time, so nothing past the newline is taken from the pipe.
        // Timeout, end of file or a read error all return what came so far, without the newline.
        std::string line;
        const uint32_t start = TickCountMs();
        char c;
        for (;;) {
            int left = TimeLeftMs(start, boundMs, TickCountMs());
            pollfd ready{out_, POLLIN, 0};
            if (left <= 0 || ::poll(&ready, 1, left) <= 0 || ::read(out_, &c, 1) != 1 ||
                c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }
    // Sends signal (0: none) and waits up to boundMs for the exit code; -1 if
    // it did not end.
    int Stop(int signal, int boundMs) {
        // waitpid is polled without blocking every 10 ms until the bound passes. An exit by signal
        // is recorded as 128. Only a seen exit sets status_, so the destructor stops killing the
        // child.
        if (signal != 0) {
            ::kill(pid_, signal);
        }
        const uint32_t start = TickCountMs();
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                return status_;
            }
            if (TimeLeftMs(start, boundMs, TickCountMs()) <= 0) {
                return -1;
            }
            SleepMs(10);  // waiting for another process to end
        }
    }
    // The reads block until the child's stderr closes, so Err is meant to be called after Stop has
    // seen the exit.
    std::string Err() {
        std::string text;
        char chunk[256];
        ssize_t got;
        while ((got = ::read(err_, chunk, sizeof chunk)) > 0) {
            text.append(chunk, static_cast<size_t>(got));
        }
        return text;
    }

  private:
    // pid_ is -1 when no child was started. status_ is -1 until Stop sees the child end.
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int status_ = -1;
};

// The tool's first stdout line is "tcp", the address and the port, which is chosen freely because
// of --port 0. With --verbose, each command it receives shows on stderr as its own line.
TEST(AdapterSimTool, ServesOnTcpUntilTerminated) {
    Tool tool({"--tcp", "--port", "0", "--model", "BXQ3312", "--verbose"});
    std::istringstream first(tool.FirstLine(10000));
    std::string kind, address;
    int port = 0;
    first >> kind >> address >> port;
    ASSERT_EQ(kind, "tcp");
    EXPECT_EQ(address, "127.0.0.1");
    ASSERT_GT(port, 0);

    auto link = TcpPort::Open({"127.0.0.1", port}).port;
    ASSERT_TRUE(link);
    CommandLink linkChannel(*link);
    char reply[256] = {};
    EXPECT_GT(Exchange(linkChannel, "VTI\r", reply, sizeof reply, 2000, 2000), 0);
    EXPECT_STREQ(reply, "Zentrik FD v2.2.29\r\r>");
    // The client link is closed before SIGTERM is sent. The tool is then required to exit with 0.
    link.reset();
    EXPECT_EQ(tool.Stop(SIGTERM, 10000), 0);
    EXPECT_NE(tool.Err().find("VTI\n"), std::string::npos) << "--verbose shows commands";
}

TEST(AdapterSimTool, ServesOnAPtyBehindALinkUntilInterrupted) {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char folder[] = "/tmp/zentrik-simtool-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/adapter";
    {
        // In pty mode the tool makes a link at the given path to its pty. In boot state it answers
        // VTVERS with "?\r>".
        Tool tool({"--pty", "--link", link, "--model", "BXQ3322", "--state", "boot"});
        std::string line = tool.FirstLine(10000);
        ASSERT_EQ(line.rfind("pty /dev/pts/", 0), 0u) << line;
        auto port = SerialPort::Open({link, 115200}).port;
        ASSERT_TRUE(port);
        CommandLink channel(*port);
        char reply[256] = {};
        EXPECT_GT(Exchange(channel, "VTVERS\r", reply, sizeof reply, 2000, 2000), 0);
        EXPECT_STREQ(reply, "?\r>");
        port.reset();
        EXPECT_EQ(tool.Stop(SIGINT, 10000), 0);
    }
    struct stat gone;
    // lstat is used rather than stat so that a link left dangling would still be found. The check
    // requires that the tool removed its link once it ended.
    EXPECT_NE(::lstat(link.c_str(), &gone), 0);
    ::rmdir(folder);
}

// Each argument list must make the tool exit with code 2 and write something on stderr. No signal
// is sent, so each case ends on its own.
TEST(AdapterSimTool, UsageErrorsExitWith2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--pty", "--tcp"},
        {"--link", "/tmp/x"},
        {"--tcp", "--fault", "VTBL#3"},
        {"--tcp", "--model", "BXQ9999"},
        {"--tcp", "--baud", "fast"},
        {"--tcp", "--port", "70000"},
        {"--write-firmware", "/tmp/never", "--model", "BXQ3422", "--version", "V1"},
    };
    for (const auto& args : cases) {
        Tool tool(args);
        // The failure message names the first argument, or is empty for the case with no
        // arguments.
        EXPECT_EQ(tool.Stop(0, 10000), 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(tool.Err().empty());
    }
}

// Each model writes a sample file to the same path, which is then parsed back and checked for
// family and record count. For the line format the file version is checked as well, for example
// 2231 for version Zentrik_MC_V2.2.31.
TEST(AdapterSimTool, WritesSampleFirmwareOfAnyModel) {
    char folder[] = "/tmp/zentrik-simtool-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    struct Case {
        const char* model;
        std::vector<std::string> extra;
        FirmwareFamily family;
        int recordCount;
        int fileVersion;  // line format only
    };
    const Case cases[] = {
        {"BXQ1101", {"--records", "3"}, kFamily11xx, 4, 0},
        {"BXQ3425", {}, kFamily33x, 9, 0},
        {"BXQ3313", {"--version", "Zentrik_MC_V2.2.31"}, kFamilyLine, 9, 2231},
    };
    const std::string path = std::string(folder) + "/sample.hex";
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--write-firmware", path, "--model", c.model};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Tool tool(args);
        // The tool's stderr is shown with the model if the tool does not exit with 0.
        ASSERT_EQ(tool.Stop(0, 10000), 0) << c.model << tool.Err();
        uint8_t* data = nullptr;
        // ReadWholeFile hands back a buffer that this loop releases with delete[] at the end of
        // each round.
        int size = ReadWholeFile(path.c_str(), data);
        ASSERT_GT(size, 0);
        FirmwareFile file;
        EXPECT_EQ(ParseFirmwareFile(data, size, file), c.family) << c.model;
        EXPECT_EQ(file.recordCount, c.recordCount) << c.model;
        if (c.family == kFamilyLine) {
            EXPECT_EQ(file.fileVersion, c.fileVersion);
        }
        delete[] data;
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
}

}  // namespace
}  // namespace zentrik::sim
