// One adapter's update in the station: a worker thread with an engine and a
// link of its own. It opens the link, reads the adapter's version, updates,
// verifies as --verify does and appends the unit's line to the results file.
// What it has to tell reaches the window as posted messages, at most one
// waiting at a time: the window then takes everything new at once, so a
// worker never waits for the window and the window never draws per byte.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "cli/exit_status.h"
#include "cli/results_file.h"
#include "comm/runtime.h"
#include "engine/firmware_facts.h"
#include "engine/update_engine.h"

namespace zentrik::ui {

// What every job of a run shares; outlives the jobs.
struct StationSettings {
    std::string firmwarePath;             // in the engine's code page
    FirmwareFacts facts;                  // of that file, read before any job
    cli::ResultsFile* results = nullptr;  // null: no results file
};

enum class RowPhase { kWaiting, kUpdating, kVerifying, kFinished, kFailed, kStopped };

// "waiting", "updating", "verifying", "finished", "failed", "stopped".
const char* RowPhaseWord(RowPhase phase);

// What a job told since the window last looked.
struct JobNews {
    int progress = -1;  // -1: unchanged
    RowPhase phase = RowPhase::kUpdating;
    bool phaseChanged = false;
    std::string before;             // the adapter's version reply before the update, once read
    std::deque<std::string> texts;  // the engine's texts in order (the oldest may be dropped)
    bool ended = false;
    std::string detail;  // at the end: the last failure text or the verification
};

class StationJob {
  public:
    // message: posted to window with wParam = rowId when there is news.
    StationJob(const StationSettings& settings, std::string link, int unit, HWND window,
               UINT message, WPARAM rowId);
    // Waits for the worker.
    ~StationJob();
    StationJob(const StationJob&) = delete;
    StationJob& operator=(const StationJob&) = delete;

    void Start();
    // The download ends at its next record; the job ends stopped, or failed
    // when the adapter went away.
    void RequestStop(bool unplugged);
    // Window thread: what came since the last call.
    JobNews TakeNews();

  private:
    static void Body(void* self);
    static void Report(void* self, int kind, intptr_t value);
    void Run();
    cli::LinkEnd Update(int slot, std::string& before, std::string& after);
    AdapterVersion ReadVersionAfterUpdate(int slot);
    void Record(cli::LinkEnd end, const std::string& before, const std::string& after);
    void SetPhase(RowPhase phase);
    // Under the lock: asks the window to look, unless it was asked already.
    void Notify();

    const StationSettings& settings_;
    const std::string link_;
    const int unit_;
    const HWND window_;
    const UINT message_;
    const WPARAM rowId_;
    UpdateEngine engine_;

    std::mutex mutex_;
    JobNews news_;
    bool notified_ = false;
    bool unplugged_ = false;
    std::string lastFailure_;  // worker only
    std::string verdict_;      // worker only
    std::unique_ptr<Thread> thread_;
};

}  // namespace zentrik::ui
