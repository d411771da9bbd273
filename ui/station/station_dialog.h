// The station's window: a row per adapter (COM ports as the registry lists
// them, Wi-Fi adapters added by address), the firmware file and what it
// says of itself, one baud rate for every COM port, the results file, and
// Start, Stop and Auto. Every row updates on a job of its own; the port list
// is looked at on a timer, so adapters plugged in later get rows too.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/results_file.h"
#include "ui/station/station_job.h"
#include "ui/station/station_list.h"

namespace zentrik::ui {

struct StationRow {
    std::string port;     // "COM7", or "IP:PORT" for a Wi-Fi adapter
    bool serial = true;   // false: a Wi-Fi adapter, always there
    bool present = true;  // the port is in the registry's list now
    int units = 0;        // updates started on this row
    RowPhase phase = RowPhase::kWaiting;
    bool startPending = false;  // Auto: starts when startDue comes
    uint32_t startDue = 0;
    std::unique_ptr<StationJob> job;  // while one runs
};

class StationDialog {
  public:
    explicit StationDialog(HINSTANCE instance);
    ~StationDialog();
    StationDialog(const StationDialog&) = delete;
    StationDialog& operator=(const StationDialog&) = delete;

    // Runs the window modally; the program's exit code: 1 when a job was
    // stopped by closing the window, else 0.
    int Run();

  private:
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void OnInitDialog();
    void OnCommand(int id);
    void OnBrowse();
    void OnDrop(HDROP drop);
    void SetFirmware(const std::wstring& path);
    void OnEdited(int id);
    void ReadFirmware(const std::wstring& path);
    void OnPickResults();
    void OnAddNetwork();
    void OnStart();
    void OnStop();
    void OnClose();
    void OnTimer();
    void OnNews(size_t row);

    // The port list again: new rows, ports that came back or went away.
    void WatchPorts();
    void DescribeUsb();
    size_t AddRow(const std::string& port, bool serial);
    bool ReadyToStart(bool say);
    void StartRow(size_t index);
    std::string LinkOf(const StationRow& row) const;
    int RunningJobs() const;
    void ShowCounts();
    void ShowPhase(size_t index);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HICON icon_;
    StationList list_;
    std::vector<StationRow> rows_;
    std::vector<std::string> knownPorts_;
    bool portsSeen_ = false;  // the list has been looked at once (when the window opened)
    StationSettings settings_;
    bool fileOk_ = false;
    std::wstring resultsPath_;
    std::unique_ptr<cli::ResultsFile> results_;
    bool closing_ = false;
    int stoppedBeforeClose_ = 0;  // stopped units when closing began
    int finished_ = 0;
    int failed_ = 0;
    int stopped_ = 0;
    std::wstring countsText_;  // what the counts line shows
};

}  // namespace zentrik::ui
