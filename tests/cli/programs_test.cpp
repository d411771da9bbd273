// zentrik-fw and kelo-fw run as child processes: usage errors, links that
// cannot be opened, and short jobs against a scripted TCP peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/tcp_listener.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// A path as it appears inside a JSON string.
std::string JsonPath(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        // Only backslashes are doubled, so C:\tmp\a.hex becomes C:\\tmp\\a.hex; other characters
        // pass unchanged.
        if (c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

size_t LineCount(const std::string& text) {
    // Counts newline characters, so one line with a trailing newline gives 1 and text with no
    // newline gives 0.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ProgramsTest : public ::testing::Test {
  protected:
    ChildResult Zentrik(const std::vector<std::string>& args) {
        return RunChild(ProgramPath("zentrik-fw"), args);
    }
    // folder is declared before the two files, so it is constructed before their initializers
    // write into it.
    TempFolder folder;
    const std::string firmware = folder.Write("fw.hex", std::string(200, 'Z'));
    const std::string shortFile = folder.Write("short.hex", std::string(137, '0'));
};

TEST_F(ProgramsTest, UsageErrorsExitWith2AndOneLineOnStderr) {
    const std::string missing = folder.Path("no-such.hex");
    struct Case {
        const char* program;
        std::vector<std::string> args;
        // Only this part must appear in the line; the rest of the wording is not checked.
        const char* reason;  // part of the stderr line
    } cases[] = {
        {"zentrik-fw", {}, "required"},
        {"zentrik-fw", {"flash"}, "unknown command 'flash'"},
        {"zentrik-fw", {"update", "--link", "com|COM3:9600"}, "FILE"},
        {"zentrik-fw", {"update", firmware}, "--link"},
        {"zentrik-fw", {"update", "--link", "com|COM3:9600", "--bogus", firmware}, "--bogus"},
        {"zentrik-fw", {"update", "--link", "com|COM3:9600", firmware, "extra"}, "extra"},
        {"zentrik-fw",
         {"update", "--link", "com|COM3:9600", "--log-level", "high", firmware},
         "high"},
        {"zentrik-fw", {"update", "--link", "com|COM3:9600", missing}, "no-such.hex"},
        {"zentrik-fw",
         {"update", "--link", "com|COM3:9600", folder.Path("")},
         "not a regular file"},
        {"zentrik-fw", {"update", "--link", "com|COM3:fast", firmware}, "BAUD"},
        {"zentrik-fw", {"read", "--link", "tcp|127.0.0.1:0"}, "PORT"},
        {"zentrik-fw", {"read", "--link", "tcp|127.0.0.1:35000|x"}, "'|'"},
        {"zentrik-fw", {"read", "--link", "com|COM3:9600", firmware}, firmware.c_str()},
        {"zentrik-fw", {"inspect", missing}, "no-such.hex"},
        {"zentrik-fw", {"ports", "extra"}, "extra"},
        {"kelo-fw", {"read", "--link", "com|COM3:9600"}, "unknown command 'read'"},
        {"kelo-fw", {"inspect", firmware}, "unknown command 'inspect'"},
    };
    for (const Case& c : cases) {
        const ChildResult result = RunChild(ProgramPath(c.program), c.args);
        const std::string err = WithoutCarriageReturns(result.err);
        // The first argument and the stderr line name the failing case, since the cases share one
        // loop.
        SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]) + ": " + err);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(LineCount(err), 1u);
        EXPECT_NE(err.find(c.reason), std::string::npos);
    }
}

TEST_F(ProgramsTest, HelpGoesToStdoutWithExit0) {
    const ChildResult result = Zentrik({"update", "--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("--link"), std::string::npos);
    EXPECT_EQ(result.err, "");
}

TEST_F(ProgramsTest, MalformedLinkKeepsTheEngineMessageAndIsAUsageError) {
    const ChildResult json = Zentrik({"update", "--json", "--link", "com|COM3", firmware});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(json.out,
              "{\"type\":\"text\",\"text\":\"**Failed** Port parameter error!\\r\\n\"}\n");
    // The engine's own message goes to stdout, while stderr adds a single line pointing at the
    // missing ':BAUD' part.
    EXPECT_NE(json.err.find("':BAUD'"), std::string::npos) << json.err;
    EXPECT_EQ(LineCount(WithoutCarriageReturns(json.err)), 1u);

    const ChildResult text = Zentrik({"read", "--link", "usb|COM3:9600"});
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_EQ(WithoutCarriageReturns(text.out), "**Failed** Port parameter error!\n");
}

TEST_F(ProgramsTest, DeviceThatCannotBeOpenedExitsWith3) {
    // A name without ':' (a Windows temporary path has one) that names nothing.
    const std::string link = "com|no-such-device-zentrik-cli:115200";
    const ChildResult result = Zentrik({"update", "--json", "--link", link, firmware});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out,
              "{\"type\":\"text\",\"text\":\"**Failed** Port connection error!\\r\\n\"}\n");

    TcpListener closed;
    ASSERT_TRUE(closed.ok());
    // With the listener closed its port has nothing accepting, so the connection fails and the
    // tool exits 3.
    closed.CloseListener();
    const ChildResult tcp = Zentrik({"read", "--link", "tcp|127.0.0.1:" + closed.PortText()});
    EXPECT_EQ(tcp.exitCode, 3);
    EXPECT_EQ(WithoutCarriageReturns(tcp.out), "**Failed** Port connection error!\n");
}

// Runs the tool on a thread while the test plays the adapter on the listener.
class PeerJob {
  public:
    // The thread starts in the constructor; result_ is declared before thread_, so it is
    // constructed before the thread assigns to it.
    PeerJob(const std::string& program, const std::vector<std::string>& args)
        : thread_(
              [this, program, args] { result_ = RunChild(ProgramPath(program.c_str()), args); }) {}
    // Joins when Wait was not called, as after a failed ASSERT, since destroying a joinable
    // std::thread calls std::terminate.
    ~PeerJob() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Call at most once: join on a thread already joined throws.
    ChildResult Wait() {
        thread_.join();
        return result_;
    }

  private:
    ChildResult result_;
    std::thread thread_;
};

TEST_F(ProgramsTest, JsonStreamCarriesTextsAndProgressInTheEngineOrder) {
    TcpListener adapter;
    ASSERT_TRUE(adapter.ok());
    PeerJob job("zentrik-fw",
                {"update", "--json", "--link", "tcp|127.0.0.1:" + adapter.PortText(), shortFile});
    // The peer accepts but sends nothing; the tool still reports progress 1 and then refuses the
    // 137-byte file.
    EXPECT_TRUE(adapter.Accept(30000));
    const ChildResult result = job.Wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "{\"type\":\"text\",\"text\":\"Port is opened!\\r\\n\"}\n"
              "{\"type\":\"progress\",\"value\":1}\n"
              "{\"type\":\"text\",\"text\":\"**Failed** File is Invalid!\\r\\n\"}\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(ProgramsTest, PlainTextShowsTheEngineLinesAndNoBarOffATerminal) {
    for (const char* program : {"zentrik-fw", "kelo-fw"}) {
        TcpListener adapter;
        ASSERT_TRUE(adapter.ok());
        PeerJob job(program, {"update", "--link", "tcp|127.0.0.1:" + adapter.PortText(), firmware});
        ASSERT_TRUE(adapter.Accept(30000));
        // The tool first sends the five bytes "ATE1\r"; the peer answers with the echo, OK and
        // ">", after which the 'Z' file is refused as a format error.
        EXPECT_EQ(adapter.Receive(5, 30000), "ATE1\r");
        adapter.Send("ATE1\rOK\r\r>");
        const ChildResult result = job.Wait();
        EXPECT_EQ(result.exitCode, 1) << program;
        EXPECT_EQ(WithoutCarriageReturns(result.out),
                  "Port is opened!\n**Failed** update file format error!\n")
            << program;
        EXPECT_EQ(result.err, "") << program;
    }
}

TEST_F(ProgramsTest, InspectRefusesShortAndUnknownFiles) {
    const ChildResult tooShort = Zentrik({"inspect", shortFile});
    EXPECT_EQ(tooShort.exitCode, 1);
    // 137 bytes fall one short of the 138 required, so no format is tried.
    EXPECT_NE(tooShort.out.find("shorter than 138 bytes"), std::string::npos) << tooShort.out;
    EXPECT_EQ(tooShort.out.find("33x"), std::string::npos) << "no parser runs";

    const ChildResult unknown = Zentrik({"inspect", firmware});
    EXPECT_EQ(unknown.exitCode, 1);
    const std::string out = WithoutCarriageReturns(unknown.out);
    // Each format's parser is named in the report, along with the refusal.
    for (const char* line : {"33x block format", "line format", "11xx format", "refused"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }

    const ChildResult json = Zentrik({"inspect", "--json", shortFile});
    EXPECT_EQ(json.exitCode, 1);
    // refusals is empty because the size check stops the file before any parser runs.
    EXPECT_EQ(json.out, "{\"file\":\"" + JsonPath(shortFile) +
                            "\",\"size\":137,\"accepted\":false,\"reason\":\"shorter than 138 "
                            "bytes\",\"refusals\":[]}\n");
}

}  // namespace
}  // namespace zentrik::testing
