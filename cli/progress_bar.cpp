/*
 * Composes the text of a one-line progress bar into the caller's string. AppendShow uses the
 * fields percent_ and seconds_ to skip drawings that would look the same. The visible_ field lets
 * AppendErase and AppendFinish act only while a bar is on screen. Each drawing starts with a
 * carriage return, so it overwrites the previous one.
 */
#include "cli/progress_bar.h"

#include <cstdio>

namespace zentrik::cli {
namespace {

constexpr int kBarWidth = 40;
// Wide enough to blank any state the bar can draw.
constexpr int kLineWidth = kBarWidth + 24;

}  // namespace

bool ProgressBar::AppendShow(std::string& out, int percent, uint32_t elapsedMs) {
    if (percent < 0) {
        percent = 0;
    } else if (percent > 100) {
        percent = 100;
    }
    const uint32_t seconds = elapsedMs / 1000;
    // Same percent and same whole second as the bar on screen: nothing new to draw. A bar that is
    // not visible is always drawn.
    if (visible_ && percent == percent_ && seconds == seconds_) {
        return false;
    }
    percent_ = percent;
    seconds_ = seconds;

    char bar[kBarWidth + 1];
    // Integer rounding down: 37% gives 37*40/100 = 14 '#' characters, followed by 26 dots.
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[kBarWidth] = '\0';
    // Example: 3725 s is shown as 1:02:05; below one hour, 125 s is shown as 02:05.
    const unsigned long hours = seconds / 3600;
    const unsigned long minutes = seconds / 60 % 60;
    const unsigned long secs = seconds % 60;
    char line[kLineWidth + 16];
    int length = hours > 0 ? std::snprintf(line, sizeof line, "\r[%s] %3d%%  %lu:%02lu:%02lu", bar,
                                           percent, hours, minutes, secs)
                           : std::snprintf(line, sizeof line, "\r[%s] %3d%%  %02lu:%02lu", bar,
                                           percent, minutes, secs);
    out.append(line, static_cast<size_t>(length));
    visible_ = true;
    return true;
}

void ProgressBar::AppendErase(std::string& out) {
    if (!visible_) {
        return;
    }
    out += '\r';
    // Spaces as wide as any state the bar can draw cover the old bar, and the final carriage
    // return puts the cursor back at the start of the blanked line.
    out.append(kLineWidth, ' ');
    out += '\r';
    visible_ = false;
}

void ProgressBar::AppendFinish(std::string& out, const char* lineEnd) {
    if (!visible_) {
        return;
    }
    // Ends the line instead of blanking it, so the last drawing stays on screen.
    out += lineEnd;
    visible_ = false;
}

}  // namespace zentrik::cli
