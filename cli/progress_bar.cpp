#include "cli/progress_bar.h"

namespace zentrik::cli {
namespace {

constexpr int kBarWidth = 40;
// Wide enough to blank any state the bar can draw.
constexpr int kLineWidth = kBarWidth + 24;

}  // namespace

void ProgressBar::Show(int percent, uint32_t elapsedMs) {
    if (percent < 0) {
        percent = 0;
    } else if (percent > 100) {
        percent = 100;
    }
    const uint32_t seconds = elapsedMs / 1000;
    if (visible_ && percent == percent_ && seconds == seconds_) {
        return;
    }
    percent_ = percent;
    seconds_ = seconds;

    char bar[kBarWidth + 1];
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[kBarWidth] = '\0';
    const unsigned long hours = seconds / 3600;
    const unsigned long minutes = seconds / 60 % 60;
    const unsigned long secs = seconds % 60;
    if (hours > 0) {
        std::fprintf(out_, "\r[%s] %3d%%  %lu:%02lu:%02lu", bar, percent, hours, minutes, secs);
    } else {
        std::fprintf(out_, "\r[%s] %3d%%  %02lu:%02lu", bar, percent, minutes, secs);
    }
    std::fflush(out_);
    visible_ = true;
}

void ProgressBar::Erase() {
    if (!visible_) {
        return;
    }
    std::fprintf(out_, "\r%*s\r", kLineWidth, "");
    std::fflush(out_);
    visible_ = false;
}

void ProgressBar::Finish() {
    if (!visible_) {
        return;
    }
    std::fputc('\n', out_);
    std::fflush(out_);
    visible_ = false;
}

}  // namespace zentrik::cli
