/*
 * Runs the station window: a list of serial ports found by polling and Wi-Fi addresses added by
 * hand, where each row can run one update job at a time on its own worker. A timer polls the
 * ports, marks rows present or unplugged and, with Auto ticked, schedules a start for a newly
 * plugged port after a settling delay. Each job posts kJobNewsMessage with its row index; OnNews
 * takes the news, updates the row's cells and, when the job ends, counts its outcome and releases
 * it. The setup controls stay off while any job runs, and a close with jobs running stops them
 * first and ends the dialog from OnNews.
 */
#include "ui/station/station_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "cli/link_check.h"
#include "comm/runtime.h"
#include "devices/port_list.h"
#include "devices/serial_device.h"
#include "ui/center_window.h"
#include "ui/station/station_facts.h"
#include "ui/station/station_ids.h"
#include "ui/window_text.h"

namespace zentrik::ui {
namespace {

// Posted by a job, wParam the row: it has news, and posts no more until the
// window took it.
constexpr UINT kJobNewsMessage = WM_APP + 10;
// Timer id, checked in WM_TIMER so that any other timer does no work.
constexpr UINT_PTR kPortTimer = 1;
// The port list is looked at, and a port that has just appeared is left to
// settle, as the plug-in loop (--wait) does.
constexpr UINT kPortPollMs = devices::kDevicePollMs;

const wchar_t* const kBaudRates[] = {L"9600",    L"19200",   L"38400",  L"57600",  L"115200",
                                     L"230400",  L"256000",  L"460800", L"500000", L"1000000",
                                     L"2000000", L"4000000", L"8000000"};
// Index into kBaudRates: 4 is 115200, also LinkOf's fallback when the box has no valid selection.
constexpr int kDefaultBaud = 4;

// Off while jobs run, so the file, the results and the rate stay what the
// jobs were started with.
const int kSetupControls[] = {IDC_ST_FIRMWARE, IDC_ST_BROWSE, IDC_ST_RESULTS, IDC_ST_RESULTS_PICK,
                              IDC_ST_BAUD};

std::wstring Wide(const std::string& text) {
    return WideFromEngineText(text.c_str());
}

// The common file dialog: an existing file to open, or a file to append
// to (save, which may be new). path: the starting choice, then the chosen one.
bool ChooseFile(HWND owner, const wchar_t* filter, bool save, std::wstring& path) {
    // path.copy writes at most MAX_PATH - 1 characters and no terminator; the zero-filled buffer
    // supplies it, so a longer path is cut short, not overrun.
    wchar_t file[MAX_PATH] = {};
    path.copy(file, MAX_PATH - 1);
    OPENFILENAMEW choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = owner;
    choice.lpstrFilter = filter;
    choice.nFilterIndex = 1;
    choice.lpstrFile = file;
    choice.nMaxFile = MAX_PATH;
    // Only the save dialog appends .csv to a name typed without an extension.
    choice.lpstrDefExt = save ? L"csv" : nullptr;
    // The open dialog also requires the file to exist; the save dialog accepts a new name.
    choice.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   (save ? 0 : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&choice) : GetOpenFileNameW(&choice);
    if (chosen) {
        path = file;
    }
    return chosen != FALSE;
}

}  // namespace

StationDialog::StationDialog(HINSTANCE instance)
    : instance_(instance), icon_(LoadIconW(instance, MAKEINTRESOURCEW(IDR_STATION_ICON))) {}

StationDialog::~StationDialog() = default;

int StationDialog::Run() {
    const INT_PTR result = DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_STATION), nullptr,
                                           &StationDialog::Proc, reinterpret_cast<LPARAM>(this));
    // Any result other than 1 maps to 0, including -1 when the dialog cannot be created; OnNews
    // ends with 1 only when the close stopped a job.
    return result == 1 ? 1 : 0;
}

INT_PTR CALLBACK StationDialog::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object is stored before OnInitDialog so later messages reach Handle; FALSE is returned
    // because OnInitDialog sets the focus itself.
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<StationDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->window_ = window;
        dialog->OnInitDialog();
        return FALSE;
    }
    // Messages before WM_INITDIALOG find no object and are left to default handling.
    auto* dialog = reinterpret_cast<StationDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog != nullptr ? dialog->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR StationDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                OnCommand(LOWORD(wParam));
                return TRUE;
            }
            if (HIWORD(wParam) == EN_CHANGE) {
                OnEdited(LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == IDC_ST_LIST && header->code == NM_CUSTOMDRAW) {
                // A dialog procedure must place a notification's result in DWLP_MSGRESULT and
                // return TRUE; a plain return value would be lost.
                SetWindowLongPtrW(window_, DWLP_MSGRESULT, list_.OnCustomDraw(lParam));
                return TRUE;
            }
            if (header->idFrom == IDC_ST_LIST && header->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
                // Only changes of the state-image bits, the check boxes, refresh the counts;
                // selection and focus changes are ignored.
                if ((change->uChanged & LVIF_STATE) != 0 &&
                    ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) != 0) {
                    ShowCounts();  // a box ticked or unticked
                }
            }
            return FALSE;
        }
        case WM_DROPFILES:
            OnDrop(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_TIMER:
            if (wParam == kPortTimer) {
                OnTimer();
            }
            return TRUE;
        case kJobNewsMessage:
            OnNews(static_cast<size_t>(wParam));
            return TRUE;
        case WM_CLOSE:
            OnClose();
            return TRUE;
        default:
            return FALSE;
    }
}

void StationDialog::OnInitDialog() {
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    list_.Attach(GetDlgItem(window_, IDC_ST_LIST));
    HWND baud = GetDlgItem(window_, IDC_ST_BAUD);
    for (const wchar_t* rate : kBaudRates) {
        SendMessageW(baud, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rate));
    }
    SendMessageW(baud, CB_SETCURSEL, kDefaultBaud, 0);
    SetDlgItemTextW(window_, IDC_ST_ADDRESS, L"192.168.0.10:35000");
    // The results file defaults to the working folder, shown in full.
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    resultsPath_ = std::wstring(folder) + L"\\station-results.csv";
    SetDlgItemTextW(window_, IDC_ST_RESULTS, resultsPath_.c_str());
    // Start stays off until ReadFirmware accepts a file.
    EnableWindow(GetDlgItem(window_, IDC_ST_START), FALSE);
    DragAcceptFiles(window_, TRUE);
    // This first WatchPorts call records the ports present at opening without scheduling starts,
    // because portsSeen_ is still false; later calls come from the timer.
    WatchPorts();
    ShowCounts();
    CenterWindow(window_);
    SetTimer(window_, kPortTimer, kPortPollMs, nullptr);
    SetFocus(GetDlgItem(window_, IDC_ST_BROWSE));
}

void StationDialog::OnCommand(int id) {
    switch (id) {
        case IDC_ST_BROWSE:
            OnBrowse();
            break;
        case IDC_ST_RESULTS_PICK:
            OnPickResults();
            break;
        case IDC_ST_ADD:
            OnAddNetwork();
            break;
        case IDC_ST_START:
            OnStart();
            break;
        case IDC_ST_STOP:
            OnStop();
            break;
        case IDC_ST_AUTO:
            // Unticking Auto cancels starts already scheduled for plugged-in ports; ticking it
            // affects only ports that appear later.
            if (IsDlgButtonChecked(window_, IDC_ST_AUTO) != BST_CHECKED) {
                for (StationRow& row : rows_) {
                    row.startPending = false;
                }
            }
            break;
        case IDCANCEL:
            OnClose();
            break;
        default:
            break;
    }
}

void StationDialog::OnBrowse() {
    std::wstring path;
    if (ChooseFile(window_, L"Firmware File (*.*)\0*.*\0", false, path)) {
        SetFirmware(path);
    }
}

void StationDialog::OnDrop(HDROP drop) {
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    // Drops are ignored while jobs run, as the setup controls are off, but the drop handle is
    // still released below.
    if (length > 0 && RunningJobs() == 0) {
        std::wstring path(length + 1, L'\0');
        // length excludes the terminator, so the buffer gets one more character and is trimmed
        // afterwards.
        DragQueryFileW(drop, 0, &path[0], length + 1);
        path.resize(length);
        SetFirmware(path);
    }
    DragFinish(drop);
}

void StationDialog::SetFirmware(const std::wstring& path) {
    // The edit tells the window (EN_CHANGE), which reads the file.
    SetDlgItemTextW(window_, IDC_ST_FIRMWARE, path.c_str());
}

void StationDialog::OnEdited(int id) {
    // The jobs keep what they were started with.
    if (RunningJobs() > 0) {
        return;
    }
    if (id == IDC_ST_RESULTS) {
        resultsPath_ = ControlText(GetDlgItem(window_, IDC_ST_RESULTS));
        // Dropping the open results file makes ReadyToStart open the new path on the next start.
        settings_.results = nullptr;
        results_.reset();
    } else if (id == IDC_ST_FIRMWARE) {
        ReadFirmware(ControlText(GetDlgItem(window_, IDC_ST_FIRMWARE)));
    }
}

void StationDialog::ReadFirmware(const std::wstring& path) {
    std::string enginePath;
    std::string text;
    // Cleared first so a rejected file turns Start off until a good one is read.
    fileOk_ = false;
    if (path.empty()) {
        text = "No firmware file chosen.";
    } else if (!EnginePathFromWide(path, GetACP(), enginePath)) {
        text = "**Failed** File is Invalid!";
    } else {
        settings_.firmwarePath = enginePath;
        settings_.facts = ReadFirmwareFacts(enginePath.c_str(), MainProductLine());
        fileOk_ = DescribeFirmware(settings_.facts, text);
    }
    SetDlgItemTextW(window_, IDC_ST_FACTS, Wide(text).c_str());
    // Start stays off during a close even with a good file.
    EnableWindow(GetDlgItem(window_, IDC_ST_START), fileOk_ && !closing_);
}

void StationDialog::OnPickResults() {
    std::wstring path = resultsPath_;
    if (ChooseFile(window_, L"Results (*.csv)\0*.csv\0All files (*.*)\0*.*\0", true, path)) {
        SetDlgItemTextW(window_, IDC_ST_RESULTS, path.c_str());
    }
}

void StationDialog::OnAddNetwork() {
    const std::string address = Utf8FromWide(ControlText(GetDlgItem(window_, IDC_ST_ADDRESS)));
    // Checked as a tcp| link specification; the reason it gives is shown to the user on failure.
    const cli::CheckedLink checked = cli::CheckLink("tcp|" + address);
    if (!checked.ok) {
        const std::wstring text =
            L"Type the Wi-Fi adapter's address as IP:port, for example 192.168.0.10:35000.\n\n" +
            Wide(checked.reason);
        MessageBoxW(window_, text.c_str(), L"Wi-Fi adapter", MB_OK | MB_ICONWARNING);
        return;
    }
    // An address already listed as a Wi-Fi row is not added twice; serial rows with the same text
    // do not count.
    for (const StationRow& row : rows_) {
        if (!row.serial && row.port == address) {
            return;
        }
    }
    AddRow(address, false);
    ShowCounts();
}

// say decides whether a refusal is explained in a message box; the timer passes false, so
// automatic starts fail quietly.
bool StationDialog::ReadyToStart(bool say) {
    if (!fileOk_) {
        if (say) {
            MessageBoxW(window_, L"Choose a firmware file that this station can send first.",
                        L"Start", MB_OK | MB_ICONWARNING);
        }
        return false;
    }
    // Opened once per results path, on first need; OnEdited resets it when the path changes, and
    // settings_.results points at it for the jobs.
    if (!results_) {
        std::string error;
        std::string path;
        if (EnginePathFromWide(resultsPath_, GetACP(), path)) {
            results_ = cli::ResultsFile::Open(path, error);
        }
        if (!results_) {
            if (say) {
                MessageBoxW(window_, L"The results file cannot be opened for appending.", L"Start",
                            MB_OK | MB_ICONWARNING);
            }
            return false;
        }
        settings_.results = results_.get();
    }
    return true;
}

void StationDialog::OnStart() {
    if (closing_ || !ReadyToStart(true)) {
        return;
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Only ticked, plugged-in rows without a running job start; a row that is already running
        // keeps its job.
        if (rows_[i].present && !rows_[i].job && list_.Ticked(static_cast<int>(i))) {
            StartRow(i);
        }
    }
    ShowCounts();
}

void StationDialog::OnStop() {
    for (StationRow& row : rows_) {
        row.startPending = false;
        if (row.job) {
            // Rows keep their jobs until the job's final news arrives in OnNews; WatchPorts passes
            // true here for an unplugged port.
            row.job->RequestStop(false);
        }
    }
}

void StationDialog::OnClose() {
    if (closing_) {
        return;
    }
    const int running = RunningJobs();
    if (running == 0) {
        KillTimer(window_, kPortTimer);
        EndDialog(window_, 0);
        return;
    }
    const std::wstring question =
        std::to_wstring(running) +
        L" update(s) are running. Stop them and close?\n\nEach adapter stopped half way needs "
        L"a new update.";
    if (MessageBoxW(window_, question.c_str(), L"Close ZentrikFwStation",
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    // Asked again because jobs may have ended while the message box ran its own message loop.
    if (RunningJobs() == 0) {
        KillTimer(window_, kPortTimer);
        EndDialog(window_, 0);
        return;
    }
    // The window closes once every link has ended (OnNews).
    closing_ = true;
    // Keeps the stop count so OnNews can tell whether this close stopped any job.
    stoppedBeforeClose_ = stopped_;
    EnableWindow(GetDlgItem(window_, IDC_ST_START), FALSE);
    OnStop();
    ShowCounts();
}

void StationDialog::OnTimer() {
    WatchPorts();
    const uint32_t now = TickCountMs();
    for (size_t i = 0; i < rows_.size(); ++i) {
        StationRow& row = rows_[i];
        // The signed difference keeps the due test right across the wrap of the 32-bit tick count:
        // due 0xFFFFFF00 and now 0x00000010 give 0x110, which is >= 0.
        if (row.startPending && static_cast<int32_t>(now - row.startDue) >= 0) {
            // Cleared whether or not the row starts, so a refused start is not retried on every
            // tick.
            row.startPending = false;
            if (!closing_ && row.present && !row.job && list_.Ticked(static_cast<int>(i)) &&
                ReadyToStart(false)) {
                StartRow(i);
                ShowCounts();
            }
        }
    }
}

void StationDialog::WatchPorts() {
    std::vector<std::string> ports = devices::ListPorts();
    // An unchanged port list needs no work; the first call always goes on, since portsSeen_ is
    // false.
    if (portsSeen_ && ports == knownPorts_) {
        return;
    }
    const bool autoOn = IsDlgButtonChecked(window_, IDC_ST_AUTO) == BST_CHECKED;
    for (const std::string& port : ports) {
        auto row = std::find_if(rows_.begin(), rows_.end(),
                                [&](const StationRow& r) { return r.serial && r.port == port; });
        size_t index;
        if (row == rows_.end()) {
            index = AddRow(port, true);
        } else {
            index = static_cast<size_t>(row - rows_.begin());
            // A row already present needs nothing; a row returning after being unplugged gets its
            // name back without the "(unplugged)" suffix.
            if (row->present) {
                continue;
            }
            row->present = true;
        }
        list_.SetCell(static_cast<int>(index), ST_COLUMN_PORT, Wide(port));
        // A port seen for the first time when the window opened is started
        // by Start; one that appears later is a unit plugged in.
        if (autoOn && portsSeen_ && !rows_[index].job) {
            rows_[index].startPending = true;
            // The start is deferred by kDeviceSettleMs; OnTimer starts it on the first tick at or
            // after startDue.
            rows_[index].startDue = TickCountMs() + devices::kDeviceSettleMs;
        }
    }
    // Rows whose port has vanished are marked unplugged, lose any scheduled start and have a
    // running job asked to stop.
    for (size_t i = 0; i < rows_.size(); ++i) {
        StationRow& row = rows_[i];
        if (!row.serial || !row.present ||
            std::find(ports.begin(), ports.end(), row.port) != ports.end()) {
            continue;
        }
        row.present = false;
        row.startPending = false;
        list_.SetCell(static_cast<int>(i), ST_COLUMN_PORT, Wide(row.port + " (unplugged)"));
        if (row.job) {
            row.job->RequestStop(true);
        }
    }
    knownPorts_ = std::move(ports);
    portsSeen_ = true;
    // USB details are refreshed only when the port list has changed.
    DescribeUsb();
    ShowCounts();
}

void StationDialog::DescribeUsb() {
    for (const devices::PortInfo& info : devices::DescribePorts()) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].serial && rows_[i].port == info.name) {
                list_.SetCell(static_cast<int>(i), ST_COLUMN_USB, Wide(UsbText(info)));
            }
        }
    }
}

// rows_ and the list view grow together, so a row's index is also its list item and the wParam its
// job posts.
size_t StationDialog::AddRow(const std::string& port, bool serial) {
    StationRow row;
    row.port = port;
    row.serial = serial;
    rows_.push_back(std::move(row));
    const int index = list_.AddRow(Wide(serial ? port : "Wi-Fi " + port));
    list_.SetCell(index, ST_COLUMN_STATE, L"waiting");
    return rows_.size() - 1;
}

std::string StationDialog::LinkOf(const StationRow& row) const {
    if (!row.serial) {
        return "tcp|" + row.port;
    }
    HWND baud = GetDlgItem(window_, IDC_ST_BAUD);
    const LRESULT index = SendMessageW(baud, CB_GETCURSEL, 0, 0);
    const wchar_t* rate = index >= 0 && index < static_cast<LRESULT>(std::size(kBaudRates))
                              ? kBaudRates[index]
                              : kBaudRates[kDefaultBaud];
    return "com|" + row.port + ":" + Utf8FromWide(rate);
}

void StationDialog::StartRow(size_t index) {
    StationRow& row = rows_[index];
    row.startPending = false;
    // units counts the jobs this row has run and is passed to the new job.
    ++row.units;
    row.phase = RowPhase::kUpdating;
    const int item = static_cast<int>(index);
    list_.SetCell(item, ST_COLUMN_BEFORE, L"");
    list_.SetCell(item, ST_COLUMN_PROGRESS, L"0 %");
    list_.SetCell(item, ST_COLUMN_DETAIL, L"");
    ShowPhase(index);
    // The job receives the settings, the link text and the window, message and row index it posts
    // its news with.
    row.job = std::make_unique<StationJob>(settings_, LinkOf(row), row.units, window_,
                                           kJobNewsMessage, static_cast<WPARAM>(index));
    row.job->Start();
    // The setup controls go off while any job runs; OnNews turns them back on when the last one
    // ends.
    for (int id : kSetupControls) {
        EnableWindow(GetDlgItem(window_, id), FALSE);
    }
}

void StationDialog::OnNews(size_t index) {
    // News for a row whose job has already been released, or for an index out of range, is
    // ignored.
    if (index >= rows_.size() || !rows_[index].job) {
        return;
    }
    StationRow& row = rows_[index];
    const int item = static_cast<int>(index);
    JobNews news = row.job->TakeNews();
    if (news.progress >= 0) {
        list_.SetCell(item, ST_COLUMN_PROGRESS, std::to_wstring(news.progress) + L" %");
    }
    if (!news.before.empty()) {
        list_.SetCell(item, ST_COLUMN_BEFORE, Wide(news.before));
    }
    // The newest failure text of the batch; the row shows the last one.
    for (auto text = news.texts.rbegin(); text != news.texts.rend(); ++text) {
        // compare(0, 10, ...) tests the ten-character prefix; a shorter text compares unequal.
        if (text->compare(0, 10, "**Failed**") == 0) {
            list_.SetCell(item, ST_COLUMN_DETAIL, Wide(*text));
            break;
        }
    }
    if (news.phaseChanged) {
        row.phase = news.phase;
        ShowPhase(index);
    }
    if (news.ended) {
        // At the end, the job's final detail replaces any failure text shown.
        list_.SetCell(item, ST_COLUMN_DETAIL, Wide(news.detail));
        row.job.reset();  // its worker has said its last; this joins it
        // The last phase reported decides the count; any phase other than finished or stopped
        // counts as failed.
        if (row.phase == RowPhase::kFinished) {
            ++finished_;
        } else if (row.phase == RowPhase::kStopped) {
            ++stopped_;
        } else {
            ++failed_;
        }
        if (RunningJobs() == 0) {
            for (int id : kSetupControls) {
                EnableWindow(GetDlgItem(window_, id), TRUE);
            }
            if (closing_) {
                KillTimer(window_, kPortTimer);
                // Not a success when the close stopped a job half way.
                EndDialog(window_, stopped_ > stoppedBeforeClose_ ? 1 : 0);
                return;
            }
        }
    }
    ShowCounts();
}

int StationDialog::RunningJobs() const {
    return static_cast<int>(std::count_if(
        rows_.begin(), rows_.end(), [](const StationRow& row) { return row.job != nullptr; }));
}

void StationDialog::ShowPhase(size_t index) {
    list_.SetCell(static_cast<int>(index), ST_COLUMN_STATE, Wide(RowPhaseWord(rows_[index].phase)));
}

void StationDialog::ShowCounts() {
    int waiting = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Waiting counts ticked, plugged-in, idle rows whose phase is still waiting.
        if (!rows_[i].job && rows_[i].present && rows_[i].phase == RowPhase::kWaiting &&
            list_.Ticked(static_cast<int>(i))) {
            ++waiting;
        }
    }
    std::wstring text = L"Finished: " + std::to_wstring(finished_) + L"      Failed: " +
                        std::to_wstring(failed_) + L"      Stopped: " + std::to_wstring(stopped_) +
                        L"      Running: " + std::to_wstring(RunningJobs()) + L"      Waiting: " +
                        std::to_wstring(waiting);
    if (closing_) {
        text += L"      Stopping every update before closing...";
    }
    // Set only when the text differs, so repeated calls do not redraw the label.
    if (text != countsText_) {
        countsText_ = text;
        SetDlgItemTextW(window_, IDC_ST_COUNTS, text.c_str());
    }
}

}  // namespace zentrik::ui
