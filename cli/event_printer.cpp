#include "cli/event_printer.h"

#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "comm/runtime.h"
#include "engine/engine_callback.h"

namespace zentrik::cli {

EventPrinter::EventPrinter(OutputMode mode, std::FILE* out, std::FILE* err, bool showBar)
    : mode_(mode),
      outStream_(out),
      errStream_(err),
      out_(outStream_),
      err_(errStream_),
      showBar_(showBar && mode == OutputMode::kText),
      startMs_(TickCountMs()) {}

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

void EventPrinter::Text(const char* text) {
    std::lock_guard<std::mutex> hold(mutex_);
    outcome_.Note(text);
    if (mode_ == OutputMode::kJson) {
        line_ += "{\"type\":\"text\",\"text\":";
        AppendJsonString(line_, text);
        line_ += "}\n";
        Flush(out_, line_);
        return;
    }
    // The bar shares the terminal with the texts: it steps aside while the
    // text is written, and comes back when the line is complete.
    if (showBar_) {
        bar_.AppendErase(barLine_);
        Flush(err_, barLine_);
    }
    atLineStart_ = AppendTerminalText(line_, text, atLineStart_, kLineEnd);
    Flush(out_, line_);
    AppendBar();
    Flush(err_, barLine_);
}

void EventPrinter::Progress(int percent) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (mode_ == OutputMode::kJson) {
        char line[48];
        int length =
            std::snprintf(line, sizeof line, "{\"type\":\"progress\",\"value\":%d}\n", percent);
        out_.Write(line, static_cast<size_t>(length));
        return;
    }
    percent_ = percent;
    AppendBar();
    Flush(err_, barLine_);
}

void EventPrinter::Notice(const char* line) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (showBar_) {
        bar_.AppendErase(barLine_);
    }
    barLine_ += line;
    barLine_ += kLineEnd;
    AppendBar();
    Flush(err_, barLine_);
}

void EventPrinter::Finish() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (showBar_ && atLineStart_ && percent_ >= 0) {
        bar_.AppendShow(barLine_, percent_, TickCountMs() - startMs_);
        bar_.AppendFinish(barLine_, kLineEnd);
        Flush(err_, barLine_);
    }
}

void EventPrinter::AppendBar() {
    if (showBar_ && atLineStart_ && percent_ >= 0) {
        bar_.AppendShow(barLine_, percent_, TickCountMs() - startMs_);
    }
}

}  // namespace zentrik::cli
