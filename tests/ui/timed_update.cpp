// ui-timed-update PROGRAM LINK FIRMWARE: starts a dialog program, chooses
// LINK ("com|NAME:BAUD" or "tcp|IP:PORT") and the FIRMWARE path in it as a
// person would, presses Update and prints how long the job took, from the
// click until the job controls are back on: "seconds 5.123". For
// bench/window_bench.sh. Exit code 0 when the update finished (the pane ends
// with "File download finished!" and the bar stands at 100).
#include <cstdio>
#include <string>

#include "dialog_ids.h"
#include "dialog_steps.h"
#include "window_driver.h"

namespace {

using namespace zentrik::testing;

// How often the end of the job is looked for: fine enough for a job of
// seconds, rare enough to cost the measured program nothing.
constexpr DWORD kPollMs = 5;
// A paced update of thousands of records at 115200 baud takes minutes.
constexpr double kJobLimitSeconds = 900;

int Fail(const char* step) {
    std::fprintf(stderr, "ui-timed-update: %s\n", step);
    return 1;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ui-timed-update PROGRAM.exe LINK FIRMWARE\n");
        return 2;
    }
    DialogProgram app(SiblingProgram(argv[1]));
    if (!app.Started()) {
        return Fail("the program did not come up");
    }
    std::string link;
    for (const wchar_t* c = argv[2]; *c != 0; ++c) {
        link += static_cast<char>(*c);
    }
    if (!ChooseLink(app, link)) {
        return Fail("cannot choose the link");
    }
    app.Type(app.Control(kFirmwarePath), argv[3]);
    HWND update = app.Control(kUpdate);

    LARGE_INTEGER clicked;
    QueryPerformanceCounter(&clicked);
    if (!app.Click(update)) {
        return Fail("cannot click Update");
    }
    LARGE_INTEGER now = clicked;
    while (!DialogProgram::Enabled(update)) {
        Sleep(kPollMs);
        QueryPerformanceCounter(&now);
        if (Seconds(clicked, now) > kJobLimitSeconds) {
            return Fail("the job did not end");
        }
    }
    const double seconds = Seconds(clicked, now);

    const std::wstring output = DialogProgram::Text(app.Control(kOutput));
    if (!EndsWith(output, L"File download finished!\r\n") ||
        app.ProgressPosition(kProgress) != 100) {
        std::fprintf(stderr, "ui-timed-update: the update did not finish:\n%ls\n", output.c_str());
        return 1;
    }
    std::printf("seconds %.3f\n", seconds);
    app.CloseBox();
    return app.WaitForExit() == 0 ? 0 : Fail("the program did not end normally");
}
