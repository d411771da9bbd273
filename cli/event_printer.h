// Receives the engine's reports and shows them: as JSON lines or as plain
// text with an optional progress bar (or the bars of several links). Each
// report reaches its output in one write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/progress_bar.h"
#include "cli/status_area.h"
#include "cli/terminal.h"

namespace zentrik::cli {

enum class OutputMode { kText, kJson };

class EventPrinter {
  public:
    // Texts and JSON go to out; the bar (when showBar) and notices to err.
    EventPrinter(OutputMode mode, std::FILE* out, std::FILE* err, bool showBar);
    // The same, into sinks of the caller's (which must outlive the printer).
    EventPrinter(OutputMode mode, OutputSink& out, OutputSink& err, bool showBar);

    // The EngineCallback; userData is the EventPrinter.
    static void Callback(void* userData, int kind, intptr_t value);

    // With several links each JSON event names its link (not null); text
    // mode leaves it out (the lines come labelled).
    void Text(const char* text, const char* link = nullptr);
    void Progress(int percent, const char* link = nullptr);
    // JSON mode: one event of the tool's own, a whole object, as one line.
    void Object(const std::string& object);
    // Text mode: area takes the bar's place below the texts (null: the bar again).
    void SetStatusArea(StatusArea* area);
    // Draws the area again after its content changed.
    void RefreshStatus();
    // One line of the tool's own on err, kept clear of the bar. Safe from any thread.
    void Notice(const char* line);
    // Leaves the bar's last state on its own line.
    void Finish();

  private:
    // Takes the bar or the area off the screen before a text.
    void HideBar();
    // Draws the bar or the area again when it may show (not while a text
    // line is half written).
    void ShowBarAgain();
    // Writes what buffer holds as one piece, then empties it (keeping its
    // room, so that no report allocates).
    static void Flush(OutputSink& sink, std::string& buffer);

    std::mutex mutex_;
    const OutputMode mode_;
    StreamSink outStream_;
    StreamSink errStream_;
    OutputSink& out_;
    OutputSink& err_;
    const bool showBar_;
    const uint32_t startMs_;
    ProgressBar bar_;
    StatusArea* area_ = nullptr;
    bool atLineStart_ = true;
    int percent_ = -1;     // last progress reported; -1 before any
    std::string line_;     // the report being composed for out
    std::string barLine_;  // the same for err
};

}  // namespace zentrik::cli
