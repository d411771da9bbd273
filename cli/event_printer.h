// Receives the engine's reports and shows them: as JSON lines or as plain
// text with an optional progress bar. Each report reaches its output in one
// write. Also keeps the job's outcome.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/job_outcome.h"
#include "cli/progress_bar.h"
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

    void Text(const char* text);
    void Progress(int percent);
    // One line of the tool's own on err, kept clear of the bar. Safe from any thread.
    void Notice(const char* line);
    // Leaves the bar's last state on its own line.
    void Finish();

    // Read after the job's thread has ended.
    const JobOutcome& Outcome() const { return outcome_; }

  private:
    // Appends the bar's drawing to barLine_ when it may show (not while a
    // text line is half written).
    void AppendBar();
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
    bool atLineStart_ = true;
    int percent_ = -1;     // last progress reported; -1 before any
    std::string line_;     // the report being composed for out
    std::string barLine_;  // the same for err
    JobOutcome outcome_;
};

}  // namespace zentrik::cli
