// A one-line progress bar with percent and elapsed time, redrawn in place
// with a carriage return; meant for a terminal on stderr. It only composes
// what to draw; the caller writes each drawing in one piece.
#pragma once

#include <cstdint>
#include <string>

namespace zentrik::cli {

class ProgressBar {
  public:
    // Appends a drawing of the bar to out; percent is clamped to 0..100.
    // While the bar is visible, draws only when the percent or the shown
    // second changed; false when there was nothing to draw.
    bool AppendShow(std::string& out, int percent, uint32_t elapsedMs);
    // Appends what blanks the bar's line, so other output can use it.
    void AppendErase(std::string& out);
    // Appends what ends the visible bar's line, leaving its last state on
    // screen; lineEnd is the platform's.
    void AppendFinish(std::string& out, const char* lineEnd);

    bool Visible() const { return visible_; }

  private:
    int percent_ = -1;
    uint32_t seconds_ = 0;
    bool visible_ = false;
};

}  // namespace zentrik::cli
