/*
 * Turns engine reports into output for one run: Callback is the plain function the engine calls,
 * with userData pointing at an EventPrinter, and it routes texts and progress to Text and
 * Progress. In JSON mode each event becomes one object line on the out sink. In text mode texts go
 * to out while a progress bar, or a StatusArea when one is set, is drawn on err; it is erased
 * before each text and redrawn only once the text has ended its line. Every public method holds
 * mutex_, so reports from several threads never interleave their pieces.
 */
#include "cli/event_printer.h"

#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "comm/runtime.h"
#include "engine/engine_callback.h"

namespace zentrik::cli {
namespace {

// {"type":"TYPE", and "link":"LINK", when there is one.
void AppendJsonEventHead(std::string& line, const char* type, const char* link) {
    line += "{\"type\":\"";
    line += type;
    line += "\",";
    if (link != nullptr) {
        line += "\"link\":";
        AppendJsonString(line, link);
        line += ',';
    }
}

}  // namespace

// out_ and err_ refer to this printer's own outStream_ and errStream_; the bar is turned off in
// JSON mode whatever showBar says.
EventPrinter::EventPrinter(OutputMode mode, std::FILE* out, std::FILE* err, bool showBar)
    : mode_(mode),
      outStream_(out),
      errStream_(err),
      out_(outStream_),
      err_(errStream_),
      showBar_(showBar && mode == OutputMode::kText),
      startMs_(TickCountMs()) {}

// Here out_ and err_ refer to the caller's sinks, which must outlive the printer.
EventPrinter::EventPrinter(OutputMode mode, OutputSink& out, OutputSink& err, bool showBar)
    : mode_(mode),
      outStream_(nullptr),
      errStream_(nullptr),
      out_(out),
      err_(err),
      showBar_(showBar && mode == OutputMode::kText),
      startMs_(TickCountMs()) {}

void EventPrinter::Callback(void* userData, int kind, intptr_t value) {
    auto* self = static_cast<EventPrinter*>(userData);
    // A null text is printed as empty; reports of any other kind are ignored.
    if (kind == kReportText) {
        const char* text = reinterpret_cast<const char*>(value);
        self->Text(text != nullptr ? text : "");
    } else if (kind == kReportProgress) {
        self->Progress(static_cast<int>(value));
    }
}

void EventPrinter::Flush(OutputSink& sink, std::string& buffer) {
    if (!buffer.empty()) {
        sink.Write(buffer.data(), buffer.size());
        buffer.clear();
    }
}

void EventPrinter::Text(const char* text, const char* link) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (mode_ == OutputMode::kJson) {
        AppendJsonEventHead(line_, "text", link);
        line_ += "\"text\":";
        AppendJsonString(line_, text);
        line_ += "}\n";
        Flush(out_, line_);
        return;
    }
    // The bar shares the terminal with the texts: it steps aside while the
    // text is written, and comes back when the line is complete.
    HideBar();
    // AppendTerminalText returns whether the output now stands at a line start; while a line is
    // open the bar stays hidden, so it never splits that line.
    atLineStart_ = AppendTerminalText(line_, text, atLineStart_, kLineEnd);
    Flush(out_, line_);
    ShowBarAgain();
}

void EventPrinter::Progress(int percent, const char* link) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (mode_ == OutputMode::kJson) {
        AppendJsonEventHead(line_, "progress", link);
        char value[32];
        std::snprintf(value, sizeof value, "\"value\":%d}\n", percent);
        line_ += value;
        Flush(out_, line_);
        return;
    }
    // Text mode keeps only the latest percent; ShowBarAgain draws it only at a line start.
    percent_ = percent;
    ShowBarAgain();
}

void EventPrinter::Object(const std::string& object) {
    std::lock_guard<std::mutex> hold(mutex_);
    line_ += object;
    line_ += '\n';
    Flush(out_, line_);
}

void EventPrinter::SetStatusArea(StatusArea* area) {
    std::lock_guard<std::mutex> hold(mutex_);
    area_ = area;
}

void EventPrinter::RefreshStatus() {
    std::lock_guard<std::mutex> hold(mutex_);
    ShowBarAgain();
}

void EventPrinter::Notice(const char* line) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Blanking the bar, the notice and the bar again go out as one piece.
    if (area_ != nullptr) {
        area_->Erase();
    } else if (showBar_) {
        bar_.AppendErase(barLine_);
    }
    barLine_ += line;
    barLine_ += kLineEnd;
    // With no area, the erase, the notice and the bar gather in barLine_ and leave in
    // ShowBarAgain's single flush.
    if (area_ != nullptr) {
        Flush(err_, barLine_);
    }
    ShowBarAgain();
}

void EventPrinter::Finish() {
    std::lock_guard<std::mutex> hold(mutex_);
    // A closing bar line is written only for a plain bar, at a line start, once percent_ is not
    // negative.
    if (area_ == nullptr && showBar_ && atLineStart_ && percent_ >= 0) {
        bar_.AppendShow(barLine_, percent_, TickCountMs() - startMs_);
        bar_.AppendFinish(barLine_, kLineEnd);
        Flush(err_, barLine_);
    }
}

void EventPrinter::HideBar() {
    if (area_ != nullptr) {
        area_->Erase();
    } else if (showBar_) {
        bar_.AppendErase(barLine_);
        Flush(err_, barLine_);
    }
}

void EventPrinter::ShowBarAgain() {
    if (area_ != nullptr) {
        // The area is redrawn only at a line start, so it never overwrites a half-written text
        // line.
        if (atLineStart_) {
            area_->Draw();
        }
        return;
    }
    if (showBar_ && atLineStart_ && percent_ >= 0) {
        bar_.AppendShow(barLine_, percent_, TickCountMs() - startMs_);
    }
    // The flush runs even when no bar was appended, so a notice waiting in barLine_ still goes out
    // while the bar stays hidden.
    Flush(err_, barLine_);
}

}  // namespace zentrik::cli
