// Receives the engine's reports and shows them: as JSON lines or as plain
// text with an optional progress bar.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "cli/progress_bar.h"

namespace zentrik::cli {

enum class OutputMode { kText, kJson };

class EventPrinter {
  public:
    // Texts and JSON go to out; the bar (when showBar) and notices to err.
    EventPrinter(OutputMode mode, std::FILE* out, std::FILE* err, bool showBar);

    // The EngineCallback; userData is the EventPrinter.
    static void Callback(void* userData, int kind, intptr_t value);

    void Text(const char* text);
    void Progress(int percent);
    // One line of the tool's own on err, kept clear of the bar. Safe from any thread.
    void Notice(const char* line);
    // Leaves the bar's last state on its own line.
    void Finish();

  private:
    void HideBar();
    void ShowBarAgain();

    std::mutex mutex_;
    const OutputMode mode_;
    std::FILE* const out_;
    std::FILE* const err_;
    const bool showBar_;
    const uint32_t startMs_;
    ProgressBar bar_;
    bool atLineStart_ = true;
    int percent_ = -1;  // last progress reported; -1 before any
};

}  // namespace zentrik::cli
