/*
 * Draws one line per link on err, with label, bar, percent, elapsed time and a short note; without
 * cursor control, all links share one carriage-return line instead. The setters change per-link
 * state under the mutex, and Draw renders that state. Draw remembers its last text in shown_ and
 * erases exactly that before writing the new text. Erase removes the display, and Leave leaves it
 * standing on screen.
 */
#include "cli/link_bars.h"

#include <algorithm>

#include "cli/elapsed_text.h"
#include "cli/terminal.h"
#include "comm/runtime.h"

namespace zentrik::cli {
namespace {

constexpr int kBarWidth = 24;
constexpr int kNoteWidth = 12;
// Bar, percent, time and note beside the label: " [bar] 100% 00:00 note".
constexpr int kFixedWidth = 2 + kBarWidth + 1 + 5 + 6 + 1 + kNoteWidth;
// A floor on the label width, so even a terminal narrower than the fixed part still gets 12 label
// columns.
constexpr int kShortestLabel = 12;

// The label's end tells links apart best (a device or port number), so a
// long one loses its beginning.
std::string Fitted(const std::string& label, int width) {
    // Short labels are padded to exactly width so the bars line up.
    if (static_cast<int>(label.size()) <= width) {
        return label + std::string(width - label.size(), ' ');
    }
    // Keeps the last width-3 characters. Example: width 12 turns "/dev/ttyUSB10" into
    // ".../ttyUSB10". Width is always at least 12, so the cut never goes negative.
    return "..." + label.substr(label.size() - (width - 3));
}

}  // namespace

LinkBars::LinkBars(std::FILE* err, const std::vector<std::string>& labels, int columns,
                   bool cursorControl)
    : err_(err), cursorControl_(cursorControl) {
    // Example: with 80 columns the fixed part takes 51, so labels get at most 80-1-51 = 28
    // columns. A longest label of 8 still gets 12.
    size_t longest = 0;
    for (const std::string& label : labels) {
        Bar bar;
        bar.label = label;
        bar.note = "";
        bars_.push_back(bar);
        longest = std::max(longest, label.size());
    }
    // One column to spare: a line that fills the terminal exactly wraps on some.
    labelWidth_ =
        std::max(kShortestLabel, std::min(static_cast<int>(longest), columns - 1 - kFixedWidth));
}

void LinkBars::Start(int link) {
    std::lock_guard<std::mutex> hold(mutex_);
    Bar& bar = bars_[link];
    // A restarted link starts over at 0%, with no note and the clock running from now.
    bar.percent = -1;
    bar.note.clear();
    bar.startMs = TickCountMs();
    bar.elapsedMs = 0;
    bar.clockRuns = true;
}

void LinkBars::SetPercent(int link, int percent) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Clamped to 0..100. Only Start sets -1 (no report yet), and Lines and OneLine show that as 0.
    bars_[link].percent = std::min(100, std::max(0, percent));
}

void LinkBars::SetNote(int link, const std::string& note) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Cut to 12 characters so the note column keeps its width; OneLine also limits it with %.12s.
    bars_[link].note = note.substr(0, kNoteWidth);
}

void LinkBars::StopClock(int link) {
    std::lock_guard<std::mutex> hold(mutex_);
    Bar& bar = bars_[link];
    // Only the first call freezes the elapsed time; later calls keep it.
    if (bar.clockRuns) {
        bar.elapsedMs = TickCountMs() - bar.startMs;
        bar.clockRuns = false;
    }
}

// Draw calls this with the mutex held, and it takes no lock of its own.
std::string LinkBars::Lines() const {
    const uint32_t now = TickCountMs();
    std::string text;
    for (const Bar& bar : bars_) {
        const int percent = bar.percent < 0 ? 0 : bar.percent;
        // Example: 50% fills 12 of 24 cells. Integer division rounds down, so 99% fills only 23.
        const int filled = percent * kBarWidth / 100;
        text += Fitted(bar.label, labelWidth_) + " [" + std::string(filled, '#') +
                std::string(kBarWidth - filled, '.') + "] ";
        char figures[16];
        std::snprintf(figures, sizeof figures, "%3d%% ", percent);
        text += figures;
        // A running clock is measured against now; a stopped one shows the time frozen by
        // StopClock.
        text += ElapsedText(bar.clockRuns ? now - bar.startMs : bar.elapsedMs);
        text += " " + bar.note + "\n";
    }
    return text;
}

std::string LinkBars::OneLine() const {
    std::string text = "\r";
    for (const Bar& bar : bars_) {
        char item[24];
        // In the one-line form a note replaces the percentage, e.g. "[ 42%] [done] ".
        if (!bar.note.empty()) {
            std::snprintf(item, sizeof item, "[%.12s] ", bar.note.c_str());
        } else {
            std::snprintf(item, sizeof item, "[%3d%%] ", bar.percent < 0 ? 0 : bar.percent);
        }
        text += item;
    }
    return text;
}

std::string LinkBars::ErasingText() const {
    if (shown_.empty()) {
        return std::string();
    }
    // Without cursor control, shown_ is a single line, so it is blanked with spaces and the cursor
    // is returned to the line start.
    if (!cursorControl_) {
        return "\r" + std::string(shown_.size(), ' ') + "\r";
    }
    // Each drawn line ends in a newline, so the cursor moves up by that count and clears to the
    // end of the screen; three links give "\x1b[3A\x1b[J".
    const long lines = static_cast<long>(std::count(shown_.begin(), shown_.end(), '\n'));
    return "\x1b[" + std::to_string(lines) + "A\x1b[J";
}

void LinkBars::Erase() {
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string text = ErasingText();
    if (!text.empty()) {
        StreamSink(err_).Write(text.data(), text.size());
    }
    // Cleared so the next Draw does not erase text that is already gone.
    shown_.clear();
}

void LinkBars::Draw() {
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string drawn = cursorControl_ ? Lines() : OneLine();
    // Identical output is not written again.
    if (drawn == shown_) {
        return;
    }
    // Erasing and drawing in one write keeps the screen from flickering.
    const std::string text = ErasingText() + drawn;
    StreamSink(err_).Write(text.data(), text.size());
    shown_ = drawn;
}

void LinkBars::Leave() {
    std::lock_guard<std::mutex> hold(mutex_);
    // In the one-line form the cursor sits at the end of the drawn line, so a newline keeps that
    // line on screen. The multi-line form already ends with one. Clearing shown_ makes the next
    // Draw start below it instead of erasing it.
    if (!cursorControl_ && !shown_.empty()) {
        std::fputc('\n', err_);
        std::fflush(err_);
    }
    shown_.clear();
}

}  // namespace zentrik::cli
