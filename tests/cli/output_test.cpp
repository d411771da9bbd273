// How engine reports reach the user: JSON lines, terminal text, the bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "captured_stream.h"
#include "cli/event_printer.h"
#include "cli/json_text.h"
#include "cli/progress_bar.h"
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
        CapturedStream out;
        EXPECT_EQ(WriteTerminalText(out.get(), c.text, c.startAtLineStart), c.endsAtLineStart)
            << c.text;
        EXPECT_EQ(out.Text(), c.shown) << c.text;
    }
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
}

TEST(EventPrinterTest, TextModeWithoutTerminalPrintsOnlyTheTexts) {
    CapturedStream out, err;
    EventPrinter printer(OutputMode::kText, out.get(), err.get(), false);
    Report(printer, "Port is opened!\r\n");
    Report(printer, 50);
    Report(printer, "File download finished!\r\n");
    Report(printer, 100);
    printer.Finish();
    EXPECT_EQ(out.Text(), "Port is opened!\nFile download finished!\n");
    EXPECT_EQ(err.Text(), "");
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
    EXPECT_EQ(out.Text(), "device version:V2.1\n");
}

TEST(ProgressBarTest, ShowsPercentAndElapsedTimeAndBlanksItsLine) {
    CapturedStream err;
    ProgressBar bar(err.get());
    bar.Show(14, 65000);
    bar.Show(14, 65900);  // same percent, same second: nothing drawn
    bar.Show(250, 3725000);
    bar.Erase();
    const std::string drawn = err.Text();
    EXPECT_EQ(drawn.substr(0, drawn.find("\r", 1)),
              "\r[#####...................................]  14%  01:05");
    EXPECT_NE(drawn.find("\r[########################################] 100%  1:02:05"),
              std::string::npos);
    EXPECT_EQ(drawn.find("14%", drawn.find("14%") + 1), std::string::npos);
    EXPECT_EQ(drawn.back(), '\r');
    EXPECT_FALSE(bar.Visible());
}

}  // namespace
}  // namespace zentrik::cli
