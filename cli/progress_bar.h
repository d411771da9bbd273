// A one-line progress bar with percent and elapsed time, redrawn in place
// with a carriage return; meant for a terminal on stderr.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zentrik::cli {

class ProgressBar {
  public:
    explicit ProgressBar(std::FILE* out) : out_(out) {}

    // Draws the bar; percent is clamped to 0..100. While the bar is visible,
    // draws only when the percent or the shown second changed.
    void Show(int percent, uint32_t elapsedMs);
    // Blanks the bar's line so other output can use it.
    void Erase();
    // Ends the visible bar's line, leaving its last state on screen.
    void Finish();

    bool Visible() const { return visible_; }

  private:
    std::FILE* out_;
    int percent_ = -1;
    uint32_t seconds_ = 0;
    bool visible_ = false;
};

}  // namespace zentrik::cli
