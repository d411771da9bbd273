// The main window: link type, link panel, firmware file, Update and Read,
// the Output pane and the progress bar. Jobs run on a worker thread, which
// also opens the job's link, so the window stays responsive, and at most one
// job runs. The worker never waits for the window: its reports go into a
// queue that the window's thread empties when notified.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/runtime.h"
#include "ui/engine_jobs.h"
#include "ui/link_panels.h"
#include "ui/report_queue.h"

namespace zentrik::ui {

class UpdaterDialog;

// What a job's worker thread gets: the link to open (the worker opens it, so
// a slow connect never holds up the window), the firmware path for the
// engine, and the window to report to.
struct JobThreadArgs {
    JobKind kind = JobKind::kUpdate;
    std::string connection;
    std::string firmwarePath;
    UpdaterDialog* window = nullptr;
};

class UpdaterDialog {
  public:
    explicit UpdaterDialog(HINSTANCE instance);
    UpdaterDialog(const UpdaterDialog&) = delete;
    UpdaterDialog& operator=(const UpdaterDialog&) = delete;

    // Runs the window modally until it is closed.
    void Run();

  private:
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam);
    static void ReportFromEngine(void* userData, int kind, intptr_t value);
    // The worker's body: opens the job's link, runs the job, ends it.
    static void JobThreadBody(void* argument);

    void CreatePanels();
    void OnInitDialog();
    void AddAboutToSystemMenu();
    void PlacePanels();
    void FillPanels();
    bool OnPaint();
    void OnCommand(int id);
    void ShowPanel(int radioId);
    void OnBrowse();
    void StartJob(JobKind kind);
    // Connection string of the chosen link. False when there is none to take
    // (nothing selected) or when it is refused (the refusal is shown).
    bool BuildConnection(std::string& connection);
    void OnCancelWindow();
    // On whichever thread the engine reports.
    void QueueReport(int kind, intptr_t value);
    // On the window's thread: every report queued so far into the pane and
    // the bar, and the controls back on when the job has ended.
    void ShowQueuedReports();
    void OnReportsWaiting();
    void OnShowTimer();
    void AppendOutput(const std::wstring& text, bool append);
    void SetControlsEnabled(bool enable);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::unique_ptr<SerialPanel> serialPanelBt_;
    std::unique_ptr<SerialPanel> serialPanelUsb_;
    std::unique_ptr<NetworkPanel> networkPanel_;
    std::unique_ptr<Thread> updateThread_;
    std::unique_ptr<Thread> readThread_;
    JobThreadArgs updateArgs_;
    JobThreadArgs readArgs_;
    ReportQueue reports_;
    std::string shownTexts_;  // the window thread's buffer for what it takes
    HICON icon_;
};

}  // namespace zentrik::ui
