/*
 * Engine reports come in through Callback, which sends text to Text and percents to Progress. Each
 * then goes to the shared printer in one of three ways: as is when there is no label, tagged with
 * the label in JSON, or, in labelled text, buffered in pending_ until a line end so that
 * WriteLines can put "[label] " before each whole line. The tool's own lines come in through Say,
 * which first ends any half-written engine line. TakeFailure sees both paths, and every bar change
 * is followed by RefreshStatus so the printer redraws.
 */
#include "cli/link_output.h"

#include <utility>

#include "engine/engine_callback.h"

namespace zentrik::cli {
namespace {

// Its length is taken as sizeof minus one, so the terminating null is not compared.
const char kFailedHead[] = "**Failed** ";

}  // namespace

LinkOutput::LinkOutput(EventPrinter& printer, OutputMode mode, std::string label, LinkBars* bars,
                       int index)
    : printer_(printer), mode_(mode), label_(std::move(label)), bars_(bars), index_(index) {}

void LinkOutput::Callback(void* userData, int kind, intptr_t value) {
    auto* self = static_cast<LinkOutput*>(userData);
    if (kind == kReportText) {
        const char* text = reinterpret_cast<const char*>(value);
        self->Text(text != nullptr ? text : "");
    } else if (kind == kReportProgress) {
        self->Progress(static_cast<int>(value));
    }
}

void LinkOutput::TakeFailure(const char* text) {
    // A text shorter than the head compares unequal and is ignored; text must not be null, which
    // Callback ensures by passing "" instead.
    if (std::string(text).compare(0, sizeof kFailedHead - 1, kFailedHead) != 0) {
        return;
    }
    lastFailure_ = text;
    // For example, "**Failed** no reply\r\n" is kept as "**Failed** no reply".
    while (!lastFailure_.empty() && (lastFailure_.back() == '\n' || lastFailure_.back() == '\r')) {
        lastFailure_.pop_back();
    }
}

void LinkOutput::Text(const char* text) {
    TakeFailure(text);
    if (label_.empty()) {
        printer_.Text(text);
    } else if (mode_ == OutputMode::kJson) {
        printer_.Text(text, label_.c_str());
    } else {
        pending_ += text;
        WriteLines();
    }
}

void LinkOutput::WriteLines() {
    size_t end;
    // For example, pending_ "ok\nhalf" prints "[L] ok\n" and keeps "half" until a later text ends
    // it.
    while ((end = pending_.find('\n')) != std::string::npos) {
        const std::string line = "[" + label_ + "] " + pending_.substr(0, end + 1);
        pending_.erase(0, end + 1);
        printer_.Text(line.c_str());
    }
}

void LinkOutput::Progress(int percent) {
    if (label_.empty()) {
        printer_.Progress(percent);
    } else if (mode_ == OutputMode::kJson) {
        printer_.Progress(percent, label_.c_str());
    } else if (bars_ != nullptr) {
        bars_->SetPercent(index_, percent);
        printer_.RefreshStatus();
    }
}

void LinkOutput::Say(const std::string& line, const JsonObject& object) {
    if (mode_ == OutputMode::kJson) {
        // The line itself is not printed in JSON, only checked for a failure head.
        TakeFailure(line.c_str());
        printer_.Object(object.Done());
    } else {
        // Without this, the tool's line would be appended to a line the engine left unfinished.
        Flush();
        Text((line + "\n").c_str());
    }
}

void LinkOutput::Notice(const char* program, const std::string& line) {
    const std::string text =
        std::string(program) + ": " + (label_.empty() ? "" : "[" + label_ + "] ") + line;
    printer_.Notice(text.c_str());
}

void LinkOutput::StartJob() {
    lastFailure_.clear();
    if (bars_ != nullptr) {
        bars_->Start(index_);
        printer_.RefreshStatus();
    }
}

void LinkOutput::SetNote(const std::string& note) {
    if (bars_ != nullptr) {
        bars_->SetNote(index_, note);
        printer_.RefreshStatus();
    }
}

void LinkOutput::EndJob(const std::string& note) {
    Flush();
    if (bars_ != nullptr) {
        bars_->StopClock(index_);
        SetNote(note);
    }
}

void LinkOutput::Flush() {
    if (!pending_.empty()) {
        // The added line end lets WriteLines send the remainder as one labelled line.
        pending_ += '\n';
        WriteLines();
    }
}

}  // namespace zentrik::cli
