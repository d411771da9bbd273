// How engine reports reach the user: JSON lines, terminal text, the bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "captured_stream.h"
#include "cli/event_printer.h"
#include "cli/json_text.h"
#include "cli/progress_bar.h"
#include "cli/terminal.h"
#include "cli/terminal_text.h"
#include "engine/engine_callback.h"

namespace zentrik::cli {
namespace {

using testing::CapturedStream;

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
    AppendTerminalText(crlf, "a\r\nb\n", true, "\r\n");
    EXPECT_EQ(crlf, "a\r\nb\r\n");
}

void Report(EventPrinter& printer, const char* text) {
    EventPrinter::Callback(&printer, kReportText, reinterpret_cast<intptr_t>(text));
}
void Report(EventPrinter& printer, int percent) {
    EventPrinter::Callback(&printer, kReportProgress, percent);
}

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
    EXPECT_TRUE(printer.Outcome().VersionShown());
}

TEST(EventPrinterTest, TextModeWithoutTerminalPrintsOnlyTheTexts) {
    CapturedStream out, err;
    EventPrinter printer(OutputMode::kText, out.get(), err.get(), false);
    Report(printer, "Port is opened!\r\n");
    Report(printer, 50);
    Report(printer, "File download finished!\r\n");
    Report(printer, 100);
    printer.Finish();
    EXPECT_EQ(out.Text(),
              std::string("Port is opened!") + kLineEnd + "File download finished!" + kLineEnd);
    EXPECT_EQ(err.Text(), "");
    EXPECT_TRUE(printer.Outcome().DownloadFinished());
}

TEST(EventPrinterTest, BarStaysOffAHalfWrittenLineAndEndsOnItsOwnLine) {
    CapturedStream out, err;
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
    void Write(const char* bytes, size_t count) override { chunks.emplace_back(bytes, count); }
    std::vector<std::string> chunks;
};

TEST(EventPrinterTest, EachReportIsOneWrite) {
    ChunkSink out, err;
    {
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
    EXPECT_EQ(err.chunks[0].find("\r[..."), 0u) << err.chunks[0];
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
    EXPECT_TRUE(bar.AppendShow(drawn, 14, 65000));
    EXPECT_EQ(drawn, "\r[#####...................................]  14%  01:05");
    EXPECT_FALSE(bar.AppendShow(drawn, 14, 65900));  // same percent, same second
    EXPECT_TRUE(bar.AppendShow(drawn, 250, 3725000));
    EXPECT_NE(drawn.find("\r[########################################] 100%  1:02:05"),
              std::string::npos);
    bar.AppendErase(drawn);
    EXPECT_EQ(drawn.back(), '\r');
    EXPECT_FALSE(bar.Visible());
    const size_t erased = drawn.size();
    bar.AppendErase(drawn);  // nothing to blank
    bar.AppendFinish(drawn, "\n");
    EXPECT_EQ(drawn.size(), erased);
}

}  // namespace
}  // namespace zentrik::cli
