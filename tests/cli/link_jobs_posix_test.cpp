// zentrik-fw and kelo-fw against the simulated adapter program on a pty and
// on TCP 127.0.0.1: updates and reads end to end, exit codes, Ctrl-C, the
// traffic log, and the Linux port list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "adapter_program.h"
#include "engine/device_table.h"
#include "json_events.h"
#include "running_child.h"
#include "sim/firmware_writer.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

// Text events and progress values, each kept in the order they appeared in the stream.
struct JsonLines {
    std::vector<std::string> texts;
    std::vector<int> progress;
};

// Takes the tool's JSON stream apart; every line must be one of the two shapes.
JsonLines ParseEvents(const std::string& out) {
    JsonLines events;
    std::istringstream lines(out);
    std::string line;
    // Only lines that begin with these exact heads are accepted, so the order of keys in a line
    // matters here, unlike in ParseJsonEvents.
    const std::string textHead = "{\"type\":\"text\",\"text\":\"";
    const std::string progressHead = "{\"type\":\"progress\",\"value\":";
    while (std::getline(lines, line)) {
        // The size check keeps the closing quote and brace from overlapping the head, so a line
        // that is only the head is rejected.
        if (line.compare(0, textHead.size(), textHead) == 0 && line.size() >= textHead.size() + 2 &&
            line.compare(line.size() - 2, 2, "\"}") == 0) {
            std::string text = line.substr(textHead.size(), line.size() - textHead.size() - 2);
            std::string unescaped;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    const char next = text[++i];
                    unescaped += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
                } else {
                    unescaped += text[i];
                }
            }
            events.texts.push_back(unescaped);
        } else if (line.compare(0, progressHead.size(), progressHead) == 0 && line.back() == '}') {
            // stoi stops at the closing brace, so "...value":37} gives 37.
            events.progress.push_back(std::stoi(line.substr(progressHead.size())));
        } else {
            ADD_FAILURE() << "not an event line: " << line;
        }
    }
    return events;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Text events carry the engine's CRLF line end, unlike the plain output, which ends in LF.
const char kFinished[] = "File download finished!\r\n";

class LinkJobsTest : public ::testing::Test {
  protected:
    // A valid file for kind, saved in the test's folder.
    std::string Firmware(int kind, int records, WrittenFirmware* written = nullptr) {
        FirmwarePlan plan = PlanForKind(kind);
        plan.dataRecords = records;
        WrittenFirmware file = WriteFirmware(plan);
        EXPECT_EQ(file.error, "");
        // The name depends only on kind, so a second call for the same kind overwrites the earlier
        // file in the folder.
        const std::string path = folder.Write("fw-" + std::to_string(kind) + ".hex", file.text);
        if (written != nullptr) {
            *written = file;
        }
        return path;
    }
    TempFolder folder;
};

TEST_F(LinkJobsTest, UpdateOfEachFamilyEndsFinishedWithExit0) {
    struct Case {
        const char* name;
        int kind;
        Transport transport;
        // These arguments set the simulated adapter's model and, for the 33x and 11xx families,
        // short restart waits so that each update ends quickly.
        std::vector<std::string> adapterArgs;
    } cases[] = {
        {"line over a pty", kKindKelo03, Transport::kPty, {"--model", "Kelo03"}},
        {"line over TCP", kKindBxq3312, Transport::kTcp, {"--model", "BXQ3312"}},
        {"33x over a pty",
         kKindBxq3322,
         Transport::kPty,
         {"--model", "BXQ3322", "--restart-ms", "50"}},
        {"11xx over TCP",
         kKindBxq1103,
         Transport::kTcp,
         {"--model", "BXQ1103", "--restart-11xx-ms", "50", "--lines", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Firmware(c.kind, 12);
        AdapterProgram adapter(c.transport, c.adapterArgs);
        ASSERT_FALSE(adapter.Link().empty());
        const ChildResult result = RunChild(ProgramPath("zentrik-fw"),
                                            {"update", "--json", "--link", adapter.Link(), file});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        const JsonLines events = ParseEvents(result.out);
        ASSERT_FALSE(events.texts.empty());
        EXPECT_EQ(events.texts.front(), "Port is opened!\r\n");
        EXPECT_EQ(events.texts.back(), kFinished);
        ASSERT_FALSE(events.progress.empty());
        // Progress must start at 1, end at 100 and never go down.
        EXPECT_EQ(events.progress.front(), 1);
        EXPECT_EQ(events.progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(events.progress.begin(), events.progress.end()));
        // The last bytes of stdout must be the 100 line itself, so the tool prints nothing after
        // reaching full progress.
        const std::string last = "{\"type\":\"progress\",\"value\":100}\n";
        ASSERT_GE(result.out.size(), last.size());
        EXPECT_EQ(result.out.substr(result.out.size() - last.size()), last);
    }
}

// Block 5 is taken but answered a second after its 5 s limit; its retry is
// answered at once; block 6 goes unanswered once. The late answer must not
// count for block 6: block 6 is sent again, and the update finishes.
TEST_F(LinkJobsTest, LateBlockReplyNeverAnswersTheNextBlock) {
    WrittenFirmware written;
    const std::string file = Firmware(kKindBxq3422, 9, &written);
    // The blocks (numbered from 1) as the adapter should receive them.
    const std::vector<int> expected = {1, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9};
    auto update = [&](Transport transport) {
        // Each fault is keyed by the full command text; sentRecords is counted from 0, so index 4
        // is block 5, delayed 6000 ms (one second past its 5 s limit), and index 5 is block 6,
        // left unanswered.
        AdapterProgram adapter(transport,
                               {"--model", "BXQ3422", "--restart-ms", "50", "--verbose", "--fault",
                                "VTDLDT" + written.sentRecords[4] + ":delay=6000", "--fault",
                                "VTDLDT" + written.sentRecords[5] + ":silence"});
        std::pair<ChildResult, std::string> ran;
        // If the adapter gave no link, the tool is not run and the default result fails the
        // exit-code check; Stop is still called, and its text is read below for the commands the
        // adapter received.
        if (!adapter.Link().empty()) {
            ran.first = RunChild(ProgramPath("zentrik-fw"),
                                 {"update", "--json", "--link", adapter.Link(), file}, 120000);
        }
        ran.second = adapter.Stop();
        return ran;
    };
    // Each waits out reply limits: both links at once.
    auto overPty = std::async(std::launch::async, update, Transport::kPty);
    auto overTcp = std::async(std::launch::async, update, Transport::kTcp);
    for (auto* run : {&overPty, &overTcp}) {
        // get waits for that transport's run to finish and gives the tool's result and the
        // adapter's received text.
        const auto [result, received] = run->get();
        SCOPED_TRACE(run == &overPty ? "pty" : "tcp");
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        const JsonLines events = ParseEvents(result.out);
        ASSERT_FALSE(events.texts.empty());
        EXPECT_EQ(events.texts.back(), kFinished);
        std::vector<int> blocks;  // 0: a block the file does not have
        std::istringstream lines(received);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.compare(0, 6, "VTDLDT") == 0) {
                const auto& sent = written.sentRecords;
                // Each received block is numbered by its position in sentRecords plus one; text
                // that matches no record gives 0, so any damaged block shows in the compared
                // vector.
                const auto found = std::find(sent.begin(), sent.end(), line.substr(6));
                blocks.push_back(found == sent.end() ? 0
                                                     : static_cast<int>(found - sent.begin()) + 1);
            }
        }
        EXPECT_EQ(blocks, expected);
    }
}

// A boot loader that never answers the information record (it may restart
// on taking it): the update finishes, and the tool says it was not confirmed,
// after the finished text and in the JSON summary.
TEST_F(LinkJobsTest, UnansweredInformationRecordFinishesWithANotice) {
    const std::string file =
        Firmware(kKindKelo03, 5);  // record 6, the last, is the information record
    const std::vector<std::string> adapterArgs = {"--model", "Kelo03", "--fault",
                                                  "VTBL#6:garbage/all"};
    const std::string notice = "Notice: the adapter did not confirm the last records";
    {
        AdapterProgram adapter(Transport::kTcp, adapterArgs);
        const ChildResult result =
            RunChild(ProgramPath("zentrik-fw"), {"update", "--link", adapter.Link(), file});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        const size_t finished = result.out.find("File download finished!");
        ASSERT_NE(finished, std::string::npos) << result.out;
        // The search starts at the finished text, so the notice must come after it.
        EXPECT_NE(result.out.find(notice, finished), std::string::npos) << result.out;
    }
    // One run with two links, one over TCP and one over a pty: each link must give one notice and
    // one finished summary that both carry the unconfirmed flag, which makes two of each.
    AdapterProgram first(Transport::kTcp, adapterArgs);
    AdapterProgram second(Transport::kPty, adapterArgs);
    const ChildResult result =
        RunChild(ProgramPath("zentrik-fw"),
                 {"update", "--json", "--link", first.Link(), "--link", second.Link(), file});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::istringstream lines(result.out);
    std::string line;
    int notices = 0;
    int summaries = 0;
    while (std::getline(lines, line)) {
        const bool unconfirmed = line.find("\"unconfirmed\":true") != std::string::npos;
        if (line.rfind("{\"type\":\"notice\",", 0) == 0) {
            notices += unconfirmed && line.find(notice) != std::string::npos ? 1 : 0;
        } else if (line.rfind("{\"type\":\"summary\",", 0) == 0) {
            // The bool result of the test is added as 0 or 1.
            summaries += unconfirmed && line.find("\"outcome\":\"finished\"") != std::string::npos;
        }
    }
    EXPECT_EQ(notices, 2) << result.out;
    EXPECT_EQ(summaries, 2) << result.out;
}

TEST_F(LinkJobsTest, FileForAnotherModelFailsWithExit1) {
    // A file made for BXQ3311 is sent to an adapter that reports Kelo03, so the engine must refuse
    // the model and never print the finished text.
    const std::string file = Firmware(kKindBxq3311, 6);
    AdapterProgram adapter(Transport::kPty, {"--model", "Kelo03"});
    ASSERT_FALSE(adapter.Link().empty());
    const ChildResult result =
        RunChild(ProgramPath("zentrik-fw"), {"update", "--json", "--link", adapter.Link(), file});
    EXPECT_EQ(result.exitCode, 1);
    const JsonLines events = ParseEvents(result.out);
    EXPECT_TRUE(
        Has(events.texts, "**Failed** The upgrade file does not match the device model!\r\n"))
        << result.out;
    EXPECT_FALSE(Has(events.texts, kFinished));
}

TEST_F(LinkJobsTest, ReadShowsBothVersionsWithExit0) {
    // Over both transports, the JSON read sends each version label as its own text event and no
    // progress, while the plain read joins each label to its value on one LF-ended line.
    for (Transport transport : {Transport::kPty, Transport::kTcp}) {
        AdapterProgram adapter(transport, {"--model", "Kelo03", "--version-text", "KeloXX V3.9.01",
                                           "--info", "KeloPro v3.9.01"});
        ASSERT_FALSE(adapter.Link().empty());
        const ChildResult json =
            RunChild(ProgramPath("zentrik-fw"), {"read", "--json", "--link", adapter.Link()});
        EXPECT_EQ(json.exitCode, 0) << json.out;
        const JsonLines events = ParseEvents(json.out);
        EXPECT_TRUE(Has(events.texts, "device version:")) << json.out;
        EXPECT_TRUE(Has(events.texts, "Adapter version:")) << json.out;
        EXPECT_TRUE(events.progress.empty());

        const ChildResult text =
            RunChild(ProgramPath("zentrik-fw"), {"read", "--link", adapter.Link()});
        EXPECT_EQ(text.exitCode, 0);
        EXPECT_EQ(
            text.out,
            "Port is opened!\ndevice version:KeloXX V3.9.01\nAdapter version:KeloPro v3.9.01\n");
    }
}

TEST_F(LinkJobsTest, OlderLineToolUpdatesAnOlderAdapter) {
    const std::string file = Firmware(kKindKelo01, 10);
    AdapterProgram adapter(Transport::kPty, {"--model", "Kelo01"});
    ASSERT_FALSE(adapter.Link().empty());
    // kelo-fw is a separate program, and its plain output ends the finished line with LF, as
    // zentrik-fw's plain output does.
    const ChildResult result =
        RunChild(ProgramPath("kelo-fw"), {"update", "--link", adapter.Link(), file});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("File download finished!\n"), std::string::npos) << result.out;
}

TEST_F(LinkJobsTest, OlderLineToolTakesOnlyLineFilesWithCrLf) {
    FirmwarePlan lfOnly = PlanForKind(kKindKelo01);
    lfOnly.lineEnd = LineEnd::kLf;
    // Two files in the 11xx and 33x formats and one line file with LF-only line ends must all get
    // the same format error from kelo-fw.
    const std::string files[] = {
        Firmware(kKindBxq1103, 6),
        Firmware(kKindBxq3322, 6),
        folder.Write("lf.hex", WriteFirmware(lfOnly).text),
    };
    AdapterProgram adapter(Transport::kPty, {"--model", "Kelo01"});
    ASSERT_FALSE(adapter.Link().empty());
    for (const std::string& file : files) {
        const ChildResult result =
            RunChild(ProgramPath("kelo-fw"), {"update", "--json", "--link", adapter.Link(), file});
        EXPECT_EQ(result.exitCode, 1) << file;
        const JsonLines events = ParseEvents(result.out);
        EXPECT_TRUE(Has(events.texts, "**Failed** update file format error!\r\n")) << result.out;
    }
}

TEST_F(LinkJobsTest, CtrlCMidDownloadStopsItWithoutSuccess) {
    // 2000 records, each delayed a few ms by the adapter, keep the download running long after the
    // signal is sent.
    const std::string file = Firmware(kKindKelo03, 2000);
    // Each record costs the adapter a few ms, so the download outlasts the
    // signal's way by seconds.
    AdapterProgram adapter(Transport::kPty, {"--model", "Kelo03", "--fault", "VTBL:delay=5/all"});
    ASSERT_FALSE(adapter.Link().empty());
    RunningChild tool(ProgramPath("zentrik-fw"),
                      {"update", "--json", "--link", adapter.Link(), file});
    std::string line;
    std::string seen;
    // Lines are read until progress 6 appears; seen keeps them so they can be joined with
    // result.out for parsing below.
    while (tool.ReadLine(line, 30000)) {
        seen += line + "\n";
        if (line == "{\"type\":\"progress\",\"value\":6}") {
            break;
        }
    }
    ASSERT_NE(seen.find("\"value\":6}"), std::string::npos) << seen;
    tool.Signal(SIGINT);
    const ChildResult result = tool.Wait();
    EXPECT_NE(result.exitCode, 0);
    // Ctrl-C must give exit code 1, a last text that starts with **Failed**, and progress well
    // short of the end.
    EXPECT_EQ(result.exitCode, 1);
    const JsonLines events = ParseEvents(seen + result.out);
    EXPECT_FALSE(Has(events.texts, kFinished));
    ASSERT_FALSE(events.texts.empty());
    EXPECT_EQ(events.texts.back().compare(0, 11, "**Failed** "), 0) << events.texts.back();
    EXPECT_LT(events.progress.back(), 95);
    EXPECT_NE(result.err.find("stop requested"), std::string::npos) << result.err;
}

TEST_F(LinkJobsTest, SecondCtrlCQuitsAtOnce) {
    // An adapter that never answers keeps the read job waiting out its time-outs.
    AdapterProgram adapter(Transport::kTcp, {"--model", "Kelo03", "--fault", "VTVERS:silence/all",
                                             "--fault", "VTI:silence/all"});
    ASSERT_FALSE(adapter.Link().empty());
    RunningChild tool(ProgramPath("zentrik-fw"), {"read", "--link", adapter.Link()});
    std::string line;
    // The first line shows that the link is open and the read job is now waiting for answers that
    // never come.
    ASSERT_TRUE(tool.ReadLine(line, 30000));
    EXPECT_EQ(line, "Port is opened!");
    tool.Signal(SIGINT);
    // The second signal is sent only after the tool has confirmed the first on stderr, so it is
    // taken as a second request and must end the tool at once with exit 1 and no version output.
    ASSERT_TRUE(tool.WaitForErr("stop requested", 30000));
    tool.Signal(SIGTERM);
    const ChildResult result = tool.Wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("stopped at once"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("version:"), std::string::npos);
}

TEST_F(LinkJobsTest, LogLevelAbove2WritesTheDailyTrafficLog) {
    AdapterProgram adapter(Transport::kPty, {"--model", "Kelo03"});
    ASSERT_FALSE(adapter.Link().empty());
    const std::string quiet = folder.Path("quiet");
    const std::string logged = folder.Path("logged");
    std::filesystem::create_directories(quiet);
    std::filesystem::create_directories(logged);
    {
        // Each tool runs in its own working folder; the read without a log level must leave its
        // folder empty.
        RunningChild tool(ProgramPath("zentrik-fw"), {"read", "--link", adapter.Link()}, quiet);
        EXPECT_EQ(tool.Wait().exitCode, 0);
    }
    {
        RunningChild tool(
            ProgramPath("zentrik-fw"),
            {"update", "--log-level", "3", "--link", adapter.Link(), Firmware(kKindKelo03, 4)},
            logged);
        EXPECT_EQ(tool.Wait().exitCode, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(quiet));
    // The log folder name is used exactly as the tool creates it; exactly one log file, whose name
    // starts with port, is expected.
    const std::filesystem::path logFolder = std::filesystem::path(logged) / "RovizuzodEzazodlog";
    ASSERT_TRUE(std::filesystem::is_directory(logFolder));
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::directory_iterator(logFolder)) {
        logs.push_back(entry.path());
    }
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].filename().string().compare(0, 4, "port"), 0);
    // The bytes of "VTUPDT03\r" as the log writes them.
    EXPECT_NE(TempFolder::Read(logs[0].string()).find("Data[out]:[len:9]56545550445430330D"),
              std::string::npos);
}

TEST(PortsTest, ListsOnlyDevicesThatExistAndSaysWhenThereAreNone) {
    // This test runs against the machine's real /dev, so the list may be empty; the no-port
    // message must appear on stderr exactly when stdout is empty.
    const ChildResult result = RunChild(ProgramPath("zentrik-fw"), {"ports"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, result.out.empty() ? "zentrik-fw: no serial port found\n" : "");
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        // For a by-id line, only the part before the arrow is checked, and lstat accepts the link
        // even if its target is gone.
        const std::string path = line.substr(0, line.find(" -> "));
        struct stat info;
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << line;
        EXPECT_EQ(path.compare(0, 5, "/dev/"), 0) << line;
    }

    const ChildResult json = RunChild(ProgramPath("zentrik-fw"), {"ports", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, json.out.empty() ? "zentrik-fw: no serial port found\n" : "");
    // In JSON, device is checked with stat, which follows links, so it must exist; name must lie
    // under /dev/.
    for (const JsonEvent& port : ParseJsonEvents(json.out)) {
        EXPECT_EQ(port.at("type"), "port");
        struct stat info;
        EXPECT_EQ(stat(port.at("device").c_str(), &info), 0) << port.at("name");
        EXPECT_EQ(port.at("name").compare(0, 5, "/dev/"), 0) << port.at("name");
    }
}

}  // namespace
}  // namespace zentrik::testing
