// zentrik-fw and kelo-fw on a production line, against simulated adapter
// programs on ptys and TCP 127.0.0.1: several links in one run (labelled
// output, JSON link fields, summary, exit codes, Ctrl-C), --verify, and the
// plug-in loop with its results file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "adapter_program.h"
#include "engine/device_table.h"
#include "json_events.h"
#include "running_child.h"
#include "sim/firmware_writer.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

// Runs the two update tools as child processes against simulated adapter programs on ptys and
// local TCP, then splits their JSON output into each link's events with OfLink and picks texts,
// progress values and single events out of those. ReadUntil and RunningChild serve the tests that
// must act mid-run: they read output line by line until a given event appears, then plug in,
// unplug or signal. Firmware writes a fresh test file into the fixture's temporary folder for each
// kind and record count. The three constants are engine lines that texts and summary failures are
// compared with.
const char kFinished[] = "File download finished!\r\n";
const char kMismatch[] = "**Failed** The upgrade file does not match the device model!\r\n";
const char kStopFailed[] =
    "**Failed** Request stop download fail,Upgrade again after power on!\r\n";

// The events of one link, in the order written; every event must name a link.
std::vector<JsonEvent> OfLink(const std::vector<JsonEvent>& events, const std::string& link) {
    std::vector<JsonEvent> own;
    for (const JsonEvent& event : events) {
        // Checked for every event, not only matching ones, so an event without a link fails the
        // test; count comes before at() in the condition below so such an event is skipped rather
        // than looked up.
        EXPECT_EQ(event.count("link"), 1u) << event.at("type");
        if (event.count("link") != 0 && event.at("link") == link) {
            own.push_back(event);
        }
    }
    return own;
}

std::vector<std::string> Texts(const std::vector<JsonEvent>& events) {
    std::vector<std::string> texts;
    for (const JsonEvent& event : events) {
        if (event.at("type") == "text") {
            texts.push_back(event.at("text"));
        }
    }
    return texts;
}

std::vector<int> ProgressValues(const std::vector<JsonEvent>& events) {
    std::vector<int> values;
    for (const JsonEvent& event : events) {
        if (event.at("type") == "progress") {
            // std::stoi throws on a value that is not a number, which would end the test with an
            // exception.
            values.push_back(std::stoi(event.at("value")));
        }
    }
    return values;
}

// The one event of a type; an empty event if there is not exactly one.
JsonEvent Only(const std::vector<JsonEvent>& events, const std::string& type) {
    std::vector<JsonEvent> found;
    for (const JsonEvent& event : events) {
        if (event.at("type") == type) {
            found.push_back(event);
        }
    }
    // On zero or several matches this expectation fails, and an empty event is returned.
    EXPECT_EQ(found.size(), 1u) << type;
    return found.size() == 1 ? found[0] : JsonEvent{};
}

bool StartsWith(const std::string& text, const std::string& head) {
    // A text shorter than head compares unequal, so it yields false.
    return text.compare(0, head.size(), head) == 0;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Reads the child's JSON lines until one has type (and unit, if given).
bool ReadUntil(RunningChild& tool, const std::string& type, const std::string& unit,
               JsonEvent& found, std::string& seen) {
    std::string line;
    while (tool.ReadLine(line, 60000)) {
        // Every line read, matching or not, is kept in seen for the failure messages.
        seen += line + "\n";
        const JsonEvent event = ParseJsonEvent(line);
        // Lines that do not parse give an empty event and are passed over; an empty unit accepts
        // an event with any unit or none.
        if (!event.empty() && event.at("type") == type &&
            (unit.empty() || (event.count("unit") != 0 && event.at("unit") == unit))) {
            found = event;
            return true;
        }
    }
    // Reached when ReadLine returns false before a matching line arrives.
    return false;
}

class ProductionLineTest : public ::testing::Test {
  protected:
    // A valid file for kind with an odd number of data records, so that its
    // information record goes out in the last pair and the adapter learns
    // the new version from it.
    std::string Firmware(int kind, int records = 9) {
        FirmwarePlan plan = PlanForKind(kind);
        plan.dataRecords = records;
        WrittenFirmware file = WriteFirmware(plan);
        EXPECT_EQ(file.error, "");
        // The name holds both kind and record count, so different plans in one test write
        // different files.
        return folder.Write("fw-" + std::to_string(kind) + "-" + std::to_string(records) + ".hex",
                            file.text);
    }
    TempFolder folder;
};

TEST_F(ProductionLineTest, ThreeLinksEachEndTheirOwnWayAndTheRunFails) {
    // 21 data records plus the information record make the 22 records the third link's progress
    // check counts.
    const std::string file = Firmware(kKindBxq3312, 21);
    AdapterProgram finishes(Transport::kPty, {"--model", "BXQ3312"});
    AdapterProgram wrongModel(Transport::kPty, {"--model", "BXQ3311"});
    AdapterProgram failsMidway(Transport::kTcp,
                               {"--model", "BXQ3312", "--fault", "VTBL#11:garbage/all"});
    const std::string links[] = {finishes.Link(), wrongModel.Link(), failsMidway.Link()};
    for (const std::string& link : links) {
        ASSERT_FALSE(link.empty());
    }

    const ChildResult json = RunChild(
        ProgramPath("zentrik-fw"),
        {"update", "--json", "--link", links[0], "--link", links[1], "--link", links[2], file});
    // Two of the three links fail, so the run exits 1.
    EXPECT_EQ(json.exitCode, 1) << json.err;
    const std::vector<JsonEvent> events = ParseJsonEvents(json.out);
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        const std::vector<JsonEvent> own = OfLink(events, link);
        const std::vector<std::string> texts = Texts(own);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "Port is opened!\r\n");
        const std::vector<int> progress = ProgressValues(own);
        // Each link's own progress values must rise, even though the links' events interleave in
        // the output.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "in the link's order";
        // The summary comes last, after all of the link's reports.
        EXPECT_EQ(own.back().at("type"), "summary");
    }
    const std::vector<JsonEvent> finished = OfLink(events, links[0]);
    EXPECT_EQ(Texts(finished).back(), kFinished);
    EXPECT_EQ(ProgressValues(finished).back(), 100);
    EXPECT_EQ(Only(finished, "summary").at("outcome"), "finished");
    EXPECT_EQ(Only(finished, "summary").at("failure"), "");

    const JsonEvent refused = Only(OfLink(events, links[1]), "summary");
    EXPECT_EQ(refused.at("outcome"), "failed");
    // The failure field comes without the trailing CRLF, so it is added before comparing with the
    // engine line.
    EXPECT_EQ(refused.at("failure") + "\r\n", kMismatch);

    const std::vector<JsonEvent> midway = OfLink(events, links[2]);
    EXPECT_TRUE(Has(Texts(midway), "**Failed** Reply error on 10 line!\r\n")) << json.out;
    EXPECT_EQ(Texts(midway).back(), kStopFailed);
    // 10 of 22 records is 45.45 percent, reported as 45.
    EXPECT_EQ(ProgressValues(midway).back(), 45) << "after 10 of 22 records";
    EXPECT_EQ(Only(midway, "summary").at("failure") + "\r\n", kStopFailed);

    // The same run as text: every line of a link after its label, then the summary.
    const ChildResult text =
        RunChild(ProgramPath("zentrik-fw"),
                 {"update", "--link", links[0], "--link", links[1], "--link", links[2], file});
    EXPECT_EQ(text.exitCode, 1);
    std::istringstream lines(text.out);
    std::string line;
    std::vector<std::string> summary;
    while (std::getline(lines, line)) {
        // Once a line starts with "Summary of ", it and every later line go to summary unchecked;
        // every line before it must begin with one link's label.
        if (!summary.empty() || line.compare(0, 11, "Summary of ") == 0) {
            summary.push_back(line);
            continue;
        }
        // A label is "[", the link and "] ", three characters more than the link, which is the
        // length compared.
        const bool labelled = line.compare(0, links[0].size() + 3, "[" + links[0] + "] ") == 0 ||
                              line.compare(0, links[1].size() + 3, "[" + links[1] + "] ") == 0 ||
                              line.compare(0, links[2].size() + 3, "[" + links[2] + "] ") == 0;
        EXPECT_TRUE(labelled) << line;
    }
    // The heading plus one line per link, in the order the links were given: finished, then the
    // wrong model, then the download that failed midway.
    ASSERT_EQ(summary.size(), 4u) << text.out;
    EXPECT_NE(summary[0].find(": 1 finished, 2 failed"), std::string::npos) << summary[0];
    EXPECT_NE(summary[1].find(links[0]), std::string::npos);
    EXPECT_NE(summary[1].find("finished"), std::string::npos);
    EXPECT_NE(summary[2].find("failed"), std::string::npos);
    EXPECT_NE(summary[2].find("does not match the device model!"), std::string::npos);
    EXPECT_NE(summary[3].find("Request stop download fail"), std::string::npos);
}

TEST_F(ProductionLineTest, ALinkThatCannotBeOpenedGives3WhileTheOthersFinish) {
    const std::string file = Firmware(kKindKelo01);
    AdapterProgram adapter(Transport::kPty, {"--model", "Kelo01"});
    ASSERT_FALSE(adapter.Link().empty());
    const std::string missing = "com|/dev/no-such-adapter-zentrik:115200";
    const ChildResult result =
        RunChild(ProgramPath("kelo-fw"),
                 {"update", "--json", "--link", missing, "--link", adapter.Link(), file});
    // One link could not be opened, so the run exits 3 even though the other link finished.
    EXPECT_EQ(result.exitCode, 3);
    const std::vector<JsonEvent> events = ParseJsonEvents(result.out);
    EXPECT_EQ(Texts(OfLink(events, adapter.Link())).back(), kFinished);
    EXPECT_EQ(Only(OfLink(events, missing), "summary").at("outcome"), "not opened");
    // The reason goes to stderr, prefixed with the label of the link it concerns.
    EXPECT_NE(result.err.find("[" + missing + "] the link could not be opened"), std::string::npos)
        << result.err;
}

TEST_F(ProductionLineTest, ReadTakesSeveralLinks) {
    AdapterProgram pty(Transport::kPty, {"--model", "Kelo03"});
    AdapterProgram tcp(Transport::kTcp, {"--model", "BXQ3313"});
    const ChildResult result = RunChild(
        ProgramPath("zentrik-fw"), {"read", "--json", "--link", pty.Link(), "--link", tcp.Link()});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<JsonEvent> events = ParseJsonEvents(result.out);
    // Each link's texts hold its own adapter's version line, so the two reads are not mixed up.
    EXPECT_TRUE(Has(Texts(OfLink(events, pty.Link())), "KeloXX V4.0.05\r\r")) << result.out;
    EXPECT_TRUE(Has(Texts(OfLink(events, tcp.Link())), "Zentrik MC v2.2.29\r\r")) << result.out;
    EXPECT_EQ(Only(OfLink(events, tcp.Link()), "summary").at("outcome"), "finished");
}

TEST_F(ProductionLineTest, CtrlCStopsEveryLink) {
    // 1999 records make the downloads long enough to be interrupted.
    const std::string file = Firmware(kKindKelo03, 1999);
    std::vector<std::unique_ptr<AdapterProgram>> adapters;
    std::vector<std::string> args = {"update", "--json"};
    for (Transport transport : {Transport::kPty, Transport::kTcp, Transport::kPty}) {
        // Each record costs the adapter a few ms: the downloads outlast the signal's way.
        adapters.emplace_back(
            new AdapterProgram(transport, {"--model", "Kelo03", "--fault", "VTBL:delay=5/all"}));
        ASSERT_FALSE(adapters.back()->Link().empty());
        args.push_back("--link");
        args.push_back(adapters.back()->Link());
    }
    args.push_back(file);
    RunningChild tool(ProgramPath("zentrik-fw"), args);
    // Every link well into its download.
    std::vector<std::string> started;
    std::string line;
    std::string seen;
    // Waits until each link has reported progress 6 once; a repeated 6 from the same link is
    // ignored, and the loop ends early only if ReadLine returns false.
    while (started.size() < adapters.size() && tool.ReadLine(line, 60000)) {
        seen += line + "\n";
        const JsonEvent event = ParseJsonEvent(line);
        if (!event.empty() && event.at("type") == "progress" && event.at("value") == "6" &&
            std::find(started.begin(), started.end(), event.at("link")) == started.end()) {
            started.push_back(event.at("link"));
        }
    }
    ASSERT_EQ(started.size(), adapters.size()) << seen;
    // The signal goes only to the tool; the adapter programs keep running until they are
    // destroyed.
    tool.Signal(SIGINT);
    const ChildResult result = tool.Wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("stop requested; every job ends"), std::string::npos) << result.err;
    // Lines already consumed while waiting are not in result.out, so seen goes in front to give
    // each link's full event stream.
    const std::vector<JsonEvent> events = ParseJsonEvents(seen + result.out);
    for (const auto& adapter : adapters) {
        const std::vector<JsonEvent> own = OfLink(events, adapter->Link());
        EXPECT_FALSE(Has(Texts(own), kFinished));
        // Below 95 shows that each download was cut short rather than finishing just before the
        // signal.
        EXPECT_LT(ProgressValues(own).back(), 95);
        EXPECT_EQ(Only(own, "summary").at("outcome"), "stopped") << adapter->Link();
    }
}

TEST_F(ProductionLineTest, VerifyTellsAMatchFromAnAdapterThatKeptItsVersion) {
    // With keepsVersion the adapter still reports its old version after the update, so the
    // download finishes but the check fails and the tool exits 1.
    struct Case {
        const char* tool;
        int kind;
        const char* model;
        bool keepsVersion;
        int exitCode;
        const char* fileVersion;
        const char* adapterVersion;
    } cases[] = {
        {"zentrik-fw", kKindBxq3312, "BXQ3312", false, 0, "2230", "2230"},
        {"zentrik-fw", kKindBxq3312, "BXQ3312", true, 1, "2230", "2229"},
        {"kelo-fw", kKindKelo03, "Kelo03", false, 0, "4006", "4006"},
        {"kelo-fw", kKindKelo03, "Kelo03", true, 1, "4006", "4005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.keepsVersion ? " keeps its version" : ""));
        std::vector<std::string> adapterArgs = {"--model", c.model};
        if (c.keepsVersion) {
            adapterArgs.push_back("--keep-version");
        }
        AdapterProgram adapter(Transport::kPty, adapterArgs);
        ASSERT_FALSE(adapter.Link().empty());
        const ChildResult json =
            RunChild(ProgramPath(c.tool),
                     {"update", "--verify", "--json", "--link", adapter.Link(), Firmware(c.kind)});
        EXPECT_EQ(json.exitCode, c.exitCode) << json.out << json.err;
        const std::vector<JsonEvent> events = ParseJsonEvents(json.out);
        ASSERT_GE(events.size(), 2u);
        // After "File download finished!" and the last progress.
        const JsonEvent verify = events.back();
        EXPECT_EQ(verify.at("type"), "verify");
        // verified is held as the text "true" or "false".
        EXPECT_EQ(verify.at("verified"), c.exitCode == 0 ? "true" : "false");
        EXPECT_EQ(verify.at("fileVersion"), c.fileVersion);
        EXPECT_EQ(verify.at("adapterVersion"), c.adapterVersion);
        EXPECT_EQ(Texts(events).back(), kFinished);
        // A passing check's text starts with "Verified: " and a failing one's with "**Failed**
        // Verification: ".
        EXPECT_TRUE(StartsWith(verify.at("text"),
                               c.exitCode == 0 ? "Verified: " : "**Failed** Verification: "))
            << verify.at("text");
    }
}

TEST_F(ProductionLineTest, VerifyJudgesThe33xAnd11xxFamiliesToo) {
    // The simulated 33x adapter keeps its version over an update; the 11xx
    // test file names its model alone, so the model it reports is the check.
    struct Case {
        DeviceKind kind;
        std::vector<std::string> adapterArgs;
        int exitCode;
        const char* fileVersion;  // null: the event has none
        const char* text;
    } cases[] = {
        {kKindBxq3422,
         {"--model", "BXQ3422", "--restart-ms", "100"},
         1,
         "3012",
         "**Failed** Verification: the adapter runs version 102 (\"BXQ3422 V1.0.2\"), not the "
         "file's 3012!"},
        {kKindBxq1103,
         {"--model", "BXQ1103", "--lines", "9"},
         0,
         nullptr,
         "Verified: the adapter names the file's model (\"BXQ1103 V1.0.1\"); the file names no "
         "version."},
    };
    for (const Case& c : cases) {
        // adapterArgs[1] is the model name, which tells the two cases apart in failure output.
        SCOPED_TRACE(c.adapterArgs[1]);
        AdapterProgram adapter(Transport::kPty, c.adapterArgs);
        ASSERT_FALSE(adapter.Link().empty());
        const ChildResult result =
            RunChild(ProgramPath("zentrik-fw"),
                     {"update", "--verify", "--json", "--link", adapter.Link(), Firmware(c.kind)});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        const std::vector<JsonEvent> events = ParseJsonEvents(result.out);
        ASSERT_FALSE(events.empty()) << result.err;
        const JsonEvent verify = events.back();
        EXPECT_EQ(verify.at("type"), "verify");
        // The field must be present exactly when the case names a file version; at() is reached
        // only when it is present.
        EXPECT_EQ(verify.count("fileVersion"), c.fileVersion != nullptr ? 1u : 0u);
        if (c.fileVersion != nullptr && verify.count("fileVersion") != 0) {
            EXPECT_EQ(verify.at("fileVersion"), c.fileVersion);
        }
        EXPECT_EQ(verify.at("text"), c.text);
    }
}

TEST_F(ProductionLineTest, PlugInLoopUpdatesUnitAfterUnitAndRecordsEach) {
    const std::string file = Firmware(kKindKelo03);
    // As long as a by-id name, longer than the serial transport's device paths.
    const std::string device = folder.Path("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // Fails early if the temporary folder's path is too short to make the name longer than 63
    // characters.
    ASSERT_GT(device.size(), 63u);
    const std::string link = "com|" + device + ":115200";
    const std::string results = folder.Path("results.csv");
    // With --wait the tool handles one plugged-in unit after another until it is stopped,
    // numbering the units in the unit field of its waiting, unit and remove events.
    RunningChild tool(ProgramPath("zentrik-fw"), {"update", "--wait", "--verify", "--json",
                                                  "--results", results, "--link", link, file});
    JsonEvent event;
    std::string seen;
    ASSERT_TRUE(ReadUntil(tool, "waiting", "1", event, seen)) << seen;
    {
        // Creating the adapter at the linked path stands for plugging in a unit.
        AdapterProgram first(Transport::kPty, {"--link", device, "--model", "Kelo03"});
        ASSERT_TRUE(ReadUntil(tool, "unit", "1", event, seen)) << seen;
        EXPECT_EQ(event.at("outcome"), "finished") << seen;
        EXPECT_EQ(event.at("finished"), "1");
        ASSERT_TRUE(ReadUntil(tool, "remove", "1", event, seen)) << seen;
    }  // the unit is unplugged: its link goes away
    // Destroying the first adapter at the end of the block removed the device, so the tool waits
    // for unit 2.
    ASSERT_TRUE(ReadUntil(tool, "waiting", "2", event, seen)) << seen;
    {
        AdapterProgram second(Transport::kPty,
                              {"--link", device, "--model", "Kelo03", "--keep-version"});
        ASSERT_TRUE(ReadUntil(tool, "unit", "2", event, seen)) << seen;
        EXPECT_EQ(event.at("outcome"), "failed");
        EXPECT_TRUE(StartsWith(event.at("failure"), "**Failed** Verification: "));
        // The counters add up over the run: after unit 2 one unit finished and one failed.
        EXPECT_EQ(event.at("finished"), "1");
        EXPECT_EQ(event.at("failed"), "1");
        ASSERT_TRUE(ReadUntil(tool, "remove", "2", event, seen)) << seen;
    }
    // The loop never ends by itself; SIGINT stops it after two units.
    tool.Signal(SIGINT);
    const ChildResult result = tool.Wait();
    EXPECT_EQ(result.exitCode, 1) << "a unit failed";
    const JsonEvent summary = Only(ParseJsonEvents(result.out), "summary");
    EXPECT_EQ(summary.at("units"), "2");
    EXPECT_EQ(summary.at("failed"), "1");

    std::istringstream lines(TempFolder::Read(results));
    std::vector<std::string> rows;
    std::string row;
    while (std::getline(lines, row)) {
        rows.push_back(row);
    }
    // The header plus one row per unit.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "time,link,unit,version_before,version_after,outcome,detail");
    // After the time stamp, "YYYY-MM-DD HH:MM:SS".
    EXPECT_TRUE(StartsWith(rows[1].substr(19), "," + link +
                                                   ",1,KeloXX V4.0.05,KeloXX V4.0.06,finished,"
                                                   "\"Verified: "))
        << rows[1];
    EXPECT_TRUE(StartsWith(
        rows[2].substr(19),
        "," + link + ",2,KeloXX V4.0.05,KeloXX V4.0.05,failed,\"**Failed** Verification: "))
        << rows[2];
}

}  // namespace
}  // namespace zentrik::testing
