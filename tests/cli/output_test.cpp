// How engine reports reach the user: JSON lines, terminal text, the bar;
// the labelled lines and bars of several links; the results file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "captured_stream.h"
#include "cli/event_printer.h"
#include "cli/json_text.h"
#include "cli/link_bars.h"
#include "cli/link_output.h"
#include "cli/progress_bar.h"
#include "cli/results_file.h"
#include "cli/status_area.h"
#include "cli/terminal.h"
#include "cli/terminal_text.h"
#include "engine/engine_callback.h"

namespace zentrik::cli {
namespace {

using testing::CapturedStream;

// text with every "\n" written as the platform's line end.
std::string Lines(std::string text) {
    // Expected output is written with "\n" and turned into kLineEnd, so the same strings hold on
    // every platform.
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines += kLineEnd;
        } else {
            lines += c;
        }
    }
    return lines;
}

// The captured text includes the surrounding quotes written by WriteJsonString.
std::string Json(const char* text) {
    CapturedStream out;
    WriteJsonString(out.get(), text);
    return out.Text();
}

TEST(JsonTextTest, EscapesWhatWouldBreakALineOrTheEncoding) {
    struct Case {
        const char* text;
        const char* json;
    } cases[] = {
        {"Port is opened!\r\n", R"("Port is opened!\r\n")"},
        {"say \"hi\" C:\\fw", R"("say \"hi\" C:\\fw")"},
        {"\x01\t\x1b[2J\x7f", R"("\u0001\u0009\u001b[2J\u007f")"},
        {"\xc3\xa9 \xff", R"("\u00c3\u00a9 \u00ff")"},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json(c.text), c.json) << c.text;
    }
}

// The return value says whether the appended text ends at a line start. A lone \r is dropped:
// "a\rb" shows "ab", and "KeloXX V4.0.05\r\r" loses both. ESC and high bytes show as uppercase
// \xHH, so a terminal escape sequence reaches the screen as plain text. Appending after "before|"
// checks that existing content is kept.
TEST(TerminalTextTest, FoldsLineEndsAndDefusesControlBytes) {
    struct Case {
        const char* text;
        bool startAtLineStart;
        const char* shown;
        bool endsAtLineStart;
    } cases[] = {
        {"Port is opened!\r\n", true, "Port is opened!\n", true},
        {"a\rb\nc\r\n\r\n", true, "ab\nc\n\n", true},
        {"KeloXX V4.0.05\r\r", false, "KeloXX V4.0.05", false},
        {"\r", true, "", true},
        {"device version:", true, "device version:", false},
        {"", false, "", false},
        {"V1.0\x1b]0;pwned\x07", true, "V1.0\\x1B]0;pwned\\x07", false},
        {"\xe9", true, "\\xE9", false},
    };
    for (const Case& c : cases) {
        std::string shown = "before|";
        EXPECT_EQ(AppendTerminalText(shown, c.text, c.startAtLineStart, "\n"), c.endsAtLineStart)
            << c.text;
        EXPECT_EQ(shown, std::string("before|") + c.shown) << c.text;
    }
    std::string crlf;
    // Given "\r\n" as the line end, a \r\n pair and a bare \n both come out as \r\n.
    AppendTerminalText(crlf, "a\r\nb\n", true, "\r\n");
    EXPECT_EQ(crlf, "a\r\nb\r\n");
}

void Report(EventPrinter& printer, const char* text) {
    // Passes the text pointer as the intptr_t payload of the static callback; a progress report
    // carries the percent itself.
    EventPrinter::Callback(&printer, kReportText, reinterpret_cast<intptr_t>(text));
}
void Report(EventPrinter& printer, int percent) {
    EventPrinter::Callback(&printer, kReportProgress, percent);
}

// The terminal flag is on, yet JSON mode draws no bar: err stays empty and every report, progress
// included, is one JSON line on out.
TEST(EventPrinterTest, JsonModeWritesOneObjectPerReportInOrderAndNothingElse) {
    CapturedStream out, err;
    EventPrinter printer(OutputMode::kJson, out.get(), err.get(), true);
    Report(printer, "Port is opened!\r\n");
    Report(printer, 1);
    Report(printer, "device version:");
    Report(printer, "Kelo \"3\"");
    Report(printer, 14);
    printer.Finish();
    EXPECT_EQ(out.Text(),
              "{\"type\":\"text\",\"text\":\"Port is opened!\\r\\n\"}\n"
              "{\"type\":\"progress\",\"value\":1}\n"
              "{\"type\":\"text\",\"text\":\"device version:\"}\n"
              "{\"type\":\"text\",\"text\":\"Kelo \\\"3\\\"\"}\n"
              "{\"type\":\"progress\",\"value\":14}\n");
    EXPECT_EQ(err.Text(), "");
}

TEST(EventPrinterTest, TextModeWithoutTerminalPrintsOnlyTheTexts) {
    CapturedStream out, err;
    // With no terminal, progress reports are dropped and only the texts reach out, their \r\n
    // folded to the platform line end.
    EventPrinter printer(OutputMode::kText, out.get(), err.get(), false);
    Report(printer, "Port is opened!\r\n");
    Report(printer, 50);
    Report(printer, "File download finished!\r\n");
    Report(printer, 100);
    printer.Finish();
    EXPECT_EQ(out.Text(),
              std::string("Port is opened!") + kLineEnd + "File download finished!" + kLineEnd);
    EXPECT_EQ(err.Text(), "");
}

TEST(EventPrinterTest, BarStaysOffAHalfWrittenLineAndEndsOnItsOwnLine) {
    CapturedStream out, err;
    // At 40% the text line "device version:" is still open on out, so the bar is not drawn over
    // it. Once "V2.1\r\n" closes that line, Finish draws 40%, which is 16 of the 40 cells, and
    // ends the bar with '\n'.
    EventPrinter printer(OutputMode::kText, out.get(), err.get(), true);
    Report(printer, 1);
    Report(printer, "device version:");
    Report(printer, 40);  // the line is open: no bar now
    const std::string whileOpen = err.Text();
    Report(printer, "V2.1\r\n");
    printer.Finish();

    ASSERT_NE(whileOpen.find("  1%"), std::string::npos);
    EXPECT_EQ(whileOpen.find(" 40%"), std::string::npos);
    const std::string bar = err.Text();
    EXPECT_NE(bar.find("[################........................]  40%"), std::string::npos)
        << bar;
    EXPECT_EQ(bar.back(), '\n');
    EXPECT_EQ(out.Text(), std::string("device version:V2.1") + kLineEnd);
}

// Every report reaches its output in one write, whatever the output is:
// written a piece at a time, a line on a console or in a pipe read by
// another program could be torn, and each piece costs a system call.
class ChunkSink : public OutputSink {
  public:
    // Each Write call is kept as its own chunk, so the tests can count writes as well as check the
    // bytes.
    void Write(const char* bytes, size_t count) override { chunks.emplace_back(bytes, count); }
    std::vector<std::string> chunks;
};

TEST(EventPrinterTest, EachReportIsOneWrite) {
    ChunkSink out, err;
    {
        // The block ends the JSON printer before its chunks are compared.
        EventPrinter json(OutputMode::kJson, out, err, true);
        Report(json, "Port is opened!\r\n");
        Report(json, 5);
        Report(json, "two\nlines\r\n");
    }
    EXPECT_EQ(out.chunks,
              (std::vector<std::string>{"{\"type\":\"text\",\"text\":\"Port is opened!\\r\\n\"}\n",
                                        "{\"type\":\"progress\",\"value\":5}\n",
                                        "{\"type\":\"text\",\"text\":\"two\\nlines\\r\\n\"}\n"}));
    EXPECT_TRUE(err.chunks.empty());

    // Only the JSON chunks are cleared; err must still be empty, because the JSON printer wrote
    // nothing there.
    out.chunks.clear();
    EventPrinter text(OutputMode::kText, out, err, true);
    Report(text, 1);
    Report(text, "two\nlines\r\n");
    text.Notice("stop requested");
    text.Finish();
    EXPECT_EQ(out.chunks,
              (std::vector<std::string>{std::string("two") + kLineEnd + "lines" + kLineEnd}));
    // The bar drawn; blanked for the text; drawn again; the notice with the
    // bar blanked before and drawn after it; the bar left on its own line.
    ASSERT_EQ(err.chunks.size(), 5u);
    // 1% is drawn as a bar with no '#' cells.
    EXPECT_EQ(err.chunks[0].find("\r[..."), 0u) << err.chunks[0];
    // The blanking chunk holds only spaces and carriage returns.
    EXPECT_EQ(err.chunks[1].find_first_not_of(" \r"), std::string::npos) << err.chunks[1];
    EXPECT_EQ(err.chunks[2].find("\r[..."), 0u) << err.chunks[2];
    EXPECT_NE(err.chunks[3].find(std::string("\rstop requested") + kLineEnd + "\r[..."),
              std::string::npos)
        << err.chunks[3];
    EXPECT_EQ(err.chunks[4].substr(err.chunks[4].size() - 1), "\n");
}

TEST(ProgressBarTest, ShowsPercentAndElapsedTimeAndBlanksItsLine) {
    ProgressBar bar;
    std::string drawn;
    // Times are in milliseconds: 65000 ms shows as 01:05 and 14% fills 5 of 40 cells.
    EXPECT_TRUE(bar.AppendShow(drawn, 14, 65000));
    EXPECT_EQ(drawn, "\r[#####...................................]  14%  01:05");
    EXPECT_FALSE(bar.AppendShow(drawn, 14, 65900));  // same percent, same second
    // A percent above 100 is shown as a full bar at 100%; 3725000 ms is one hour, two minutes and
    // five seconds, so an hour field appears.
    EXPECT_TRUE(bar.AppendShow(drawn, 250, 3725000));
    EXPECT_NE(drawn.find("\r[########################################] 100%  1:02:05"),
              std::string::npos);
    bar.AppendErase(drawn);
    EXPECT_EQ(drawn.back(), '\r');
    EXPECT_FALSE(bar.Visible());
    const size_t erased = drawn.size();
    // When the bar is not visible, neither erasing nor finishing appends anything, so the length
    // stays where the first erase left it.
    bar.AppendErase(drawn);  // nothing to blank
    bar.AppendFinish(drawn, "\n");
    EXPECT_EQ(drawn.size(), erased);
}

void Report(LinkOutput& link, const char* text) {
    // Same shape as the printer's Report, sent through LinkOutput's own static callback.
    LinkOutput::Callback(&link, kReportText, reinterpret_cast<intptr_t>(text));
}
void Report(LinkOutput& link, int percent) {
    LinkOutput::Callback(&link, kReportProgress, percent);
}

TEST(LinkOutputTest, LinesOfSeveralLinksNeverMixAndEachKeepsItsLastFailure) {
    CapturedStream out, err;
    EventPrinter printer(OutputMode::kText, out.get(), err.get(), false);
    LinkOutput a(printer, OutputMode::kText, "com|/dev/ttyUSB0:115200", nullptr, 0);
    LinkOutput b(printer, OutputMode::kText, "tcp|10.0.0.7:35000", nullptr, 1);
    // A link's half-written line waits until that link ends the line, so b's lines print first.
    // a's 40% and the lone \r's add nothing, and the "\r\n" finally prints a's whole labelled
    // line. EndJob flushes a's unfinished "half a line".
    Report(a, "device version:");
    Report(b, "Port is opened!\r\n");
    Report(a, 40);
    Report(a, "KeloXX V4.0.05\r\r");
    Report(b, "**Failed** Reply error on 4 line!\r\n");
    Report(a, "\r\n");
    Report(b, "**Failed** Request stop download fail,Upgrade again after power on!\r\n");
    Report(a, "half a line");
    a.EndJob("failed");
    // In text mode Say prints only the labelled text; the JSON object is not used.
    b.Say("Verified: fine", JsonObject("verify", b.Label()));
    EXPECT_EQ(
        out.Text(),
        Lines("[tcp|10.0.0.7:35000] Port is opened!\n"
              "[tcp|10.0.0.7:35000] **Failed** Reply error on 4 line!\n"
              "[com|/dev/ttyUSB0:115200] device version:KeloXX V4.0.05\n"
              "[tcp|10.0.0.7:35000] **Failed** Request stop download fail,Upgrade again after "
              "power on!\n"
              "[com|/dev/ttyUSB0:115200] half a line\n"
              "[tcp|10.0.0.7:35000] Verified: fine\n"));
    // LastFailure keeps the link's latest "**Failed**" text without its line end; a reported none.
    EXPECT_EQ(a.LastFailure(), "");
    EXPECT_EQ(b.LastFailure(),
              "**Failed** Request stop download fail,Upgrade again after power on!");
    b.StartJob();
    EXPECT_EQ(b.LastFailure(), "") << "a new job starts without the old failure";
}

TEST(LinkOutputTest, JsonEventsNameTheirLinkAndOneLinkRunsNamesNone) {
    CapturedStream out, err;
    EventPrinter printer(OutputMode::kJson, out.get(), err.get(), false);
    // A link with an empty label puts no "link" key in its events, as a one-link run does; a named
    // link puts the key right after "type".
    LinkOutput named(printer, OutputMode::kJson, "com|COM7:115200", nullptr, 0);
    LinkOutput single(printer, OutputMode::kJson, "", nullptr, 0);
    Report(named, "device version:");
    Report(named, 14);
    // In JSON mode Say writes the object rather than the text, yet the text is still kept as the
    // link's last failure.
    named.Say("**Failed** Verification: no", JsonObject("verify", named.Label()).Flag("ok", false));
    Report(single, "Port is opened!\r\n");
    single.Say("Waiting", JsonObject("waiting", single.Label()).Number("unit", 2));
    EXPECT_EQ(out.Text(),
              "{\"type\":\"text\",\"link\":\"com|COM7:115200\",\"text\":\"device version:\"}\n"
              "{\"type\":\"progress\",\"link\":\"com|COM7:115200\",\"value\":14}\n"
              "{\"type\":\"verify\",\"link\":\"com|COM7:115200\",\"ok\":false}\n"
              "{\"type\":\"text\",\"text\":\"Port is opened!\\r\\n\"}\n"
              "{\"type\":\"waiting\",\"unit\":2}\n");
    EXPECT_EQ(named.LastFailure(), "**Failed** Verification: no");
}

// Keeps what the printer asked of it, in order.
class RecordingArea : public StatusArea {
  public:
    void Erase() override { calls += "erase "; }
    void Draw() override { calls += "draw "; }
    std::string calls;
};

TEST(EventPrinterTest, StatusAreaMakesWayForEveryTextAndWaitsForTheLineEnd) {
    CapturedStream out, err;
    EventPrinter printer(OutputMode::kText, out.get(), err.get(), true);
    RecordingArea area;
    printer.SetStatusArea(&area);
    Report(printer, "[a] Port is opened!\r\n");
    // So far: erase before the first text, draw once it ends its line, then draw for this refresh.
    printer.RefreshStatus();
    Report(printer, "half");
    printer.RefreshStatus();  // the line is open: not drawn over it
    Report(printer, " done\n");
    printer.Notice("zentrik-fw: stop requested");
    printer.SetStatusArea(nullptr);
    Report(printer, "Summary\n");
    // Trace: the first text gives erase and draw, the refresh gives draw, "half" gives erase only,
    // the refresh over the open line gives nothing, " done\n" gives erase and draw, and the notice
    // gives erase and draw. After the area is removed, "Summary" calls nothing.
    EXPECT_EQ(area.calls, "erase draw draw erase erase draw erase draw ");
    EXPECT_EQ(out.Text(), Lines("[a] Port is opened!\nhalf done\nSummary\n"));
    // While a status area is set, the single bar is never drawn, even on a terminal.
    EXPECT_EQ(err.Text(), Lines("zentrik-fw: stop requested\n")) << "the single bar stays away";
}

TEST(LinkBarsTest, RedrawsEveryLinkInPlaceOnlyWhenSomethingChanged) {
    CapturedStream err;
    // Width 80 with cursor control: each link gets its own line, and a label too long for its
    // column loses its start to "...".
    LinkBars bars(err.get(),
                  {"com|/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00:115200",
                   "tcp|10.0.0.7:35000"},
                  80, true);
    bars.SetPercent(0, 50);
    bars.SetNote(1, "failed");
    bars.Draw();
    // Nothing changed since the last draw, so this writes nothing and first holds one block.
    bars.Draw();  // nothing changed: nothing drawn
    const std::string first = err.Text();
    bars.SetPercent(1, 100);
    bars.Draw();
    bars.Erase();
    const std::string all = err.Text();

    const std::string lines =
        "...UART_A50285BI-if00:115200 [############............]  50% 00:00 \n"
        "tcp|10.0.0.7:35000           [........................]   0% 00:00 failed\n";
    EXPECT_EQ(first, lines);
    for (size_t start = 0, end; (end = first.find('\n', start)) != std::string::npos;
         start = end + 1) {
        EXPECT_LT(end - start, 80u) << "a line that fills the terminal would wrap";
    }
    // Up two lines and clear, in the same write as the new lines.
    EXPECT_EQ(all.substr(first.size(), 7), "\x1b[2A\x1b[J");
    EXPECT_NE(all.find("[########################] 100% 00:00 failed\n"), std::string::npos);
    EXPECT_EQ(all.substr(all.size() - 7), "\x1b[2A\x1b[J");
}

TEST(LinkBarsTest, WithoutCursorControlAllLinksShareOneLine) {
    CapturedStream err;
    // Without cursor control, one line is rewritten from \r, each link shown as its percent or
    // else its note; Leave ends that line with "\n".
    LinkBars bars(err.get(), {"a", "b", "c"}, 80, false);
    bars.SetPercent(0, 40);
    bars.SetNote(2, "finished");
    bars.Draw();
    bars.Leave();
    EXPECT_EQ(err.Text(), "\r[ 40%] [  0%] [finished] \n");
}

TEST(ResultsFileTest, AppendsUnderOneHeaderAcrossRuns) {
    testing::TempFolder folder;
    const std::string path = folder.Path("results.csv");
    UnitRecord record;
    record.link = "com|/dev/ttyUSB0:115200";
    record.unit = 1;
    record.versionBefore = "KeloXX V4.0.05";
    record.versionAfter = "KeloXX V4.0.06";
    record.outcome = "finished";
    for (int run = 0; run < 2; ++run) {
        std::string error;
        // Opening a new file writes the header; the second run appends to the existing file under
        // it, so the header appears once.
        std::unique_ptr<ResultsFile> file = ResultsFile::Open(path, error);
        ASSERT_TRUE(file) << error;
        EXPECT_TRUE(file->Add(record));
    }
    std::string error;
    // Open fails with a null pointer and an error naming the path.
    EXPECT_FALSE(ResultsFile::Open(folder.Path("no-such-folder/results.csv"), error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos);

    const std::string text = testing::TempFolder::Read(path);
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) {
        all.push_back(line);
    }
    ASSERT_EQ(all.size(), 3u) << text;
    EXPECT_EQ(all[0], "time,link,unit,version_before,version_after,outcome,detail");
    for (int i = 1; i < 3; ++i) {
        // "YYYY-MM-DD HH:MM:SS," then the fields.
        EXPECT_EQ(all[i].substr(19),
                  ",com|/dev/ttyUSB0:115200,1,KeloXX V4.0.05,KeloXX V4.0.06,finished,");
    }
}

}  // namespace
}  // namespace zentrik::cli
