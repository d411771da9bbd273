// One link's share of the tool's output. It takes the link's engine reports
// (it is the engine's callback) and the tool's own lines about the link, and
// hands them to the one EventPrinter of the run:
//   - a run of one link: as they come, the way a single job always printed;
//   - several links, text: whole lines, each after "[LINK] ", so lines of
//     different links never mix; progress goes to the link's bar;
//   - several links, JSON: every event with "link":"LINK", in the order
//     the link reported.
// It also keeps the link's last failure text for the summary.
#pragma once

#include <cstdint>
#include <string>

#include "cli/event_printer.h"
#include "cli/json_object.h"
#include "cli/link_bars.h"

namespace zentrik::cli {

class LinkOutput {
  public:
    // label: the link as given, or empty for a run of one link. bars: null
    // when progress is not drawn this way.
    LinkOutput(EventPrinter& printer, OutputMode mode, std::string label, LinkBars* bars,
               int index);

    // The EngineCallback; userData is the LinkOutput.
    static void Callback(void* userData, int kind, intptr_t value);

    // A line of the tool's own about the link (without its line end), or the
    // event object in JSON mode. A line that begins "**Failed** " is taken
    // as the link's last failure.
    void Say(const std::string& line, const JsonObject& object);
    // A line for stderr, after the program's name and the label.
    void Notice(const char* program, const std::string& line);

    // The link's bar: a job starts (the last failure is forgotten too), a
    // note, the job has ended.
    void StartJob();
    void SetNote(const std::string& note);
    void EndJob(const std::string& note);

    // Ends a line the engine left half written.
    void Flush();

    const std::string& Label() const { return label_; }
    // The last "**Failed** ..." text without its line end; empty if none.
    const std::string& LastFailure() const { return lastFailure_; }

  private:
    void Text(const char* text);
    void Progress(int percent);
    void TakeFailure(const char* text);
    void WriteLines();

    EventPrinter& printer_;
    const OutputMode mode_;
    const std::string label_;
    LinkBars* const bars_;
    const int index_;
    std::string pending_;  // text of a line not yet ended (labelled text mode)
    std::string lastFailure_;
};

}  // namespace zentrik::cli
