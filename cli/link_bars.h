// The progress of several links at once on a terminal: one line per link
// with its label, bar, percent, elapsed time and a short note ("finished",
// "failed", "waiting", ...), redrawn in place with the cursor moved up over
// it. A terminal that cannot move the cursor gets one line instead, with
// each link's percent or note, redrawn with a carriage return.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "cli/status_area.h"

namespace zentrik::cli {

class LinkBars : public StatusArea {
  public:
    LinkBars(std::FILE* err, const std::vector<std::string>& labels, int columns,
             bool cursorControl);

    // Safe from any thread; the printer draws.
    void Start(int link);  // a job begins: its clock from 0, no percent yet
    void SetPercent(int link, int percent);
    void SetNote(int link, const std::string& note);  // "" while a job runs
    void StopClock(int link);

    void Erase() override;
    void Draw() override;
    // Leaves what is drawn on the screen for good: later output goes below it.
    void Leave();

  private:
    struct Bar {
        std::string label;
        int percent = -1;  // -1: none yet
        std::string note;
        uint32_t startMs = 0;
        uint32_t elapsedMs = 0;
        bool clockRuns = false;
    };
    std::string Lines() const;
    std::string OneLine() const;
    std::string ErasingText() const;

    std::mutex mutex_;
    std::FILE* const err_;
    const bool cursorControl_;
    int labelWidth_ = 0;
    std::vector<Bar> bars_;
    std::string shown_;  // what is on screen; empty: nothing
};

}  // namespace zentrik::cli
