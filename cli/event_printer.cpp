#include "cli/event_printer.h"

#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "comm/runtime.h"
#include "engine/engine_callback.h"

namespace zentrik::cli {

EventPrinter::EventPrinter(OutputMode mode, std::FILE* out, std::FILE* err, bool showBar)
    : mode_(mode),
      out_(out),
      err_(err),
      showBar_(showBar && mode == OutputMode::kText),
      startMs_(TickCountMs()),
      bar_(err) {}

void EventPrinter::Callback(void* userData, int kind, intptr_t value) {
    auto* self = static_cast<EventPrinter*>(userData);
    if (kind == kReportText) {
        const char* text = reinterpret_cast<const char*>(value);
        self->Text(text != nullptr ? text : "");
    } else if (kind == kReportProgress) {
        self->Progress(static_cast<int>(value));
    }
}

void EventPrinter::Text(const char* text) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (mode_ == OutputMode::kJson) {
        std::fputs("{\"type\":\"text\",\"text\":", out_);
        WriteJsonString(out_, text);
        std::fputs("}\n", out_);
        std::fflush(out_);
        return;
    }
    HideBar();
    atLineStart_ = WriteTerminalText(out_, text, atLineStart_);
    std::fflush(out_);
    ShowBarAgain();
}

void EventPrinter::Progress(int percent) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (mode_ == OutputMode::kJson) {
        std::fprintf(out_, "{\"type\":\"progress\",\"value\":%d}\n", percent);
        std::fflush(out_);
        return;
    }
    // The bar shares the terminal with the texts: it waits while a line is
    // half written.
    percent_ = percent;
    ShowBarAgain();
}

void EventPrinter::Notice(const char* line) {
    std::lock_guard<std::mutex> hold(mutex_);
    HideBar();
    std::fprintf(err_, "%s\n", line);
    std::fflush(err_);
    ShowBarAgain();
}

void EventPrinter::Finish() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (showBar_ && atLineStart_ && percent_ >= 0) {
        bar_.Show(percent_, TickCountMs() - startMs_);
        bar_.Finish();
    }
}

void EventPrinter::HideBar() {
    if (showBar_) {
        bar_.Erase();
    }
}

void EventPrinter::ShowBarAgain() {
    if (showBar_ && atLineStart_ && percent_ >= 0) {
        bar_.Show(percent_, TickCountMs() - startMs_);
    }
}

}  // namespace zentrik::cli
