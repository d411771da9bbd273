/*
 * Runs one adapter's update on a worker thread and gathers what it says for the window. Report and
 * SetPhase write into news_ under mutex_, and Notify posts one message until TakeNews empties
 * news_, so news collects rather than messages. Run sets the phase and opens the link. Update then
 * reads the version, updates and verifies, Record writes the results line, and Run finally marks
 * the news ended.
 */
#include "ui/station/station_job.h"

#include <utility>

#include "cli/version_check.h"

namespace zentrik::ui {
namespace {

// Engine texts that begin with this head become lastFailure_, the detail shown and recorded when
// the job does not finish.
const char kFailedHead[] = "**Failed** ";
// An adapter that restarts after its update may miss the first question.
constexpr int kVersionAttempts = 3;
// Texts kept for the window between two looks; a job that says more than
// this in that time keeps its newest.
constexpr size_t kQueuedTexts = 256;

// Strips every trailing CR and LF, so "Done\r\n" becomes "Done".
std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

const char* RowPhaseWord(RowPhase phase) {
    switch (phase) {
        case RowPhase::kWaiting:
            return "waiting";
        case RowPhase::kUpdating:
            return "updating";
        case RowPhase::kVerifying:
            return "verifying";
        case RowPhase::kFinished:
            return "finished";
        case RowPhase::kFailed:
            return "failed";
        case RowPhase::kStopped:
            return "stopped";
    }
    return "";
}

StationJob::StationJob(const StationSettings& settings, std::string link, int unit, HWND window,
                       UINT message, WPARAM rowId)
    : settings_(settings),
      link_(std::move(link)),
      unit_(unit),
      window_(window),
      message_(message),
      rowId_(rowId) {
    // The engine's reports reach Report with this job as its pointer.
    engine_.Init(this, &StationJob::Report);
}

StationJob::~StationJob() {
    // Released in the body, before engine_, mutex_ and news_, which the worker uses, are
    // destroyed.
    thread_.reset();
}

void StationJob::Start() {
    thread_ = std::make_unique<Thread>(&StationJob::Body, this);
}

void StationJob::RequestStop(bool unplugged) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Once any call says unplugged, later calls keep it.
        unplugged_ = unplugged_ || unplugged;
    }
    engine_.RequestStop();
}

JobNews StationJob::TakeNews() {
    std::lock_guard<std::mutex> hold(mutex_);
    JobNews news = std::move(news_);
    news_ = JobNews();
    // The phase is carried over while phaseChanged and the rest start anew, so every news holds
    // the row's present phase.
    news_.phase = news.phase;
    // Cleared under the lock, so the next change posts again.
    notified_ = false;
    return news;
}

void StationJob::Body(void* self) {
    static_cast<StationJob*>(self)->Run();
}

void StationJob::Report(void* self, int kind, intptr_t value) {
    auto* job = static_cast<StationJob*>(self);
    std::lock_guard<std::mutex> hold(job->mutex_);
    if (kind == kReportText) {
        const char* text = reinterpret_cast<const char*>(value);
        std::string line = WithoutLineEnd(text != nullptr ? text : "");
        if (line.compare(0, sizeof kFailedHead - 1, kFailedHead) == 0) {
            job->lastFailure_ = line;
        }
        // At kQueuedTexts the oldest text makes room for the new one.
        if (job->news_.texts.size() == kQueuedTexts) {
            job->news_.texts.pop_front();
        }
        job->news_.texts.push_back(std::move(line));
    } else if (kind == kReportProgress) {
        // Progress equal to what waits makes no notice; after TakeNews it waits at -1, so the same
        // percentage is sent again.
        if (job->news_.progress == static_cast<int>(value)) {
            return;
        }
        job->news_.progress = static_cast<int>(value);
    } else {
        return;
    }
    job->Notify();
}

void StationJob::Notify() {
    if (!notified_) {
        notified_ = true;
        // Posted, so the worker never waits; rowId tells the window which row to look at.
        PostMessageW(window_, message_, rowId_, 0);
    }
}

void StationJob::SetPhase(RowPhase phase) {
    std::lock_guard<std::mutex> hold(mutex_);
    news_.phase = phase;
    news_.phaseChanged = true;
    Notify();
}

void StationJob::Run() {
    SetPhase(RowPhase::kUpdating);
    std::string before;
    std::string after;
    // Stays kNotOpened when the link does not open, which ends the row failed.
    cli::LinkEnd end = cli::LinkEnd::kNotOpened;
    const OpenLinkResult opened = engine_.OpenLink(link_.c_str(), settings_.firmwarePath.c_str());
    if (opened.Opened()) {
        end = Update(opened.slot, before, after);
        engine_.CloseLink(opened.slot);
    }
    bool unplugged;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        unplugged = unplugged_;
    }
    // An adapter pulled out half way has not been updated, whatever ended the job.
    if (unplugged && end != cli::LinkEnd::kFinished) {
        end = cli::LinkEnd::kFailed;
        lastFailure_ = "Unplugged during the update" +
                       (lastFailure_.empty() ? std::string() : ": " + lastFailure_);
    }
    Record(end, before, after);
    std::lock_guard<std::mutex> hold(mutex_);
    news_.ended = true;
    news_.phaseChanged = true;
    news_.phase = end == cli::LinkEnd::kFinished  ? RowPhase::kFinished
                  : end == cli::LinkEnd::kStopped ? RowPhase::kStopped
                                                  : RowPhase::kFailed;
    news_.detail = end == cli::LinkEnd::kFinished ? verdict_ : lastFailure_;
    Notify();
}

cli::LinkEnd StationJob::Update(int slot, std::string& before, std::string& after) {
    // A stop that came before the version is read ends the job stopped.
    if (engine_.StopRequested()) {
        return cli::LinkEnd::kStopped;
    }
    before = engine_.ReadAdapterVersion(slot, settings_.facts.kind).text;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        news_.before = before;
        Notify();
    }
    const UpdateOutcome outcome = engine_.RunUpdate(slot);
    // Anything but finished returns without reading the version again.
    cli::LinkEnd end = cli::EndOfUpdate(outcome, engine_.StopRequested());
    if (end != cli::LinkEnd::kFinished) {
        return end;
    }
    SetPhase(RowPhase::kVerifying);
    const AdapterVersion version = ReadVersionAfterUpdate(slot);
    after = version.text;
    const cli::VersionVerdict verdict = cli::JudgeVersion(version, settings_.facts);
    verdict_ = verdict.line;
    // Passed through Report so the verdict reaches the window's texts and, if it begins with the
    // failure head, lastFailure_.
    Report(this, kReportText, reinterpret_cast<intptr_t>(verdict.line.c_str()));
    return verdict.verified ? cli::LinkEnd::kFinished : cli::LinkEnd::kFailed;
}

AdapterVersion StationJob::ReadVersionAfterUpdate(int slot) {
    AdapterVersion version;
    // At most kVersionAttempts reads, stopping at the first non-empty reply; three empty ones
    // leave the text empty for JudgeVersion.
    for (int attempt = 0; attempt < kVersionAttempts && version.text[0] == '\0'; ++attempt) {
        version = engine_.ReadAdapterVersion(slot, settings_.facts.kind);
    }
    return version;
}

void StationJob::Record(cli::LinkEnd end, const std::string& before, const std::string& after) {
    if (settings_.results == nullptr) {
        return;
    }
    cli::UnitRecord record;
    record.link = link_;
    record.unit = unit_;
    record.versionBefore = before;
    record.versionAfter = after;
    record.outcome = cli::LinkEndWord(end);
    // A finished unit records the verdict, any other end the last failure.
    record.detail = end == cli::LinkEnd::kFinished ? verdict_ : lastFailure_;
    settings_.results->Add(record);
}

}  // namespace zentrik::ui
