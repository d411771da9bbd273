#include "cli/event_printer.h"

#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "comm/runtime.h"
#include "engine/engine_callback.h"

namespace zentrik::cli {
namespace {

// {"type":"TYPE", and "link":"LINK", when there is one.
std::string JsonEventHead(const char* type, const char* link) {
    std::string head = std::string("{\"type\":\"") + type + "\",";
    if (link != nullptr) {
        head += "\"link\":";
        AppendJsonString(head, link);
        head += ',';
    }
    return head;
}

}  // namespace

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

void EventPrinter::Text(const char* text, const char* link) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (mode_ == OutputMode::kJson) {
        std::string line = JsonEventHead("text", link) + "\"text\":";
        AppendJsonString(line, text);
        line += "}\n";
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fflush(out_);
        return;
    }
    HideBar();
    atLineStart_ = WriteTerminalText(out_, text, atLineStart_);
    std::fflush(out_);
    ShowBarAgain();
}

void EventPrinter::Progress(int percent, const char* link) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (mode_ == OutputMode::kJson) {
        const std::string line =
            JsonEventHead("progress", link) + "\"value\":" + std::to_string(percent) + "}\n";
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fflush(out_);
        return;
    }
    // The bar shares the terminal with the texts: it waits while a line is
    // half written.
    percent_ = percent;
    ShowBarAgain();
}

void EventPrinter::Object(const std::string& object) {
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string line = object + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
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
    if (area_ != nullptr) {
        area_->Erase();
    } else if (showBar_) {
        bar_.Erase();
    }
}

void EventPrinter::ShowBarAgain() {
    if (area_ != nullptr) {
        if (atLineStart_) {
            area_->Draw();
        }
    } else if (showBar_ && atLineStart_ && percent_ >= 0) {
        bar_.Show(percent_, TickCountMs() - startMs_);
    }
}

}  // namespace zentrik::cli
