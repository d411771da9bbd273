#include "ui/updater_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include "devices/port_list.h"
#include "ui/about_dialog.h"
#include "ui/center_window.h"
#include "ui/product.h"
#include "ui/resource_ids.h"
#include "ui/window_text.h"

namespace zentrik::ui {
namespace {

// Posted: the worker never waits for the window. At most one is on its way
// for reports (ReportQueue says when one is due), and one ends each job.
constexpr UINT kReportsWaitingMessage = WM_APP + 1;

// Reports that keep coming are shown at this pace, well within what a person
// can follow, rather than with a notice and a redraw for every record.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT kShowEveryMs = 20;

// The engine's connection-string buffer: 255 characters and the NUL.
constexpr size_t kConnectionLimit = 255;

const wchar_t kParameterError[] = L"**Failed** Port parameter error!\r\n";
const wchar_t kFileInvalid[] = L"**Failed** File is Invalid!\r\n";

// The window's own controls that are off during a job. Update and Read come
// last, so a new job can only start once all the others are back on.
const int kJobControls[] = {IDC_RADIO_BT, IDC_RADIO_USB, IDC_RADIO_WIFI, IDC_FIRMWARE_PATH,
                            IDC_BROWSE,   IDC_UPDATE,    IDC_READ};

}  // namespace

UpdaterDialog::UpdaterDialog(HINSTANCE instance)
    : instance_(instance), icon_(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

void UpdaterDialog::Run() {
    DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_UPDATER), nullptr, &UpdaterDialog::Proc,
                    reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK UpdaterDialog::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<UpdaterDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->window_ = window;
        dialog->CreatePanels();
        dialog->OnInitDialog();
        // The focus has been set.
        return FALSE;
    }
    auto* dialog = reinterpret_cast<UpdaterDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog != nullptr ? dialog->Handle(message, wParam) : FALSE;
}

INT_PTR UpdaterDialog::Handle(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
                ShowAboutBox(instance_, window_);
                return TRUE;
            }
            return FALSE;
        case WM_PAINT:
            return OnPaint() ? TRUE : FALSE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(icon_);
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                OnCommand(LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            OnCancelWindow();
            return TRUE;
        case kReportsWaitingMessage:
            OnReportsWaiting();
            return TRUE;
        case WM_TIMER:
            if (wParam != kShowTimer) {
                return FALSE;
            }
            OnShowTimer();
            return TRUE;
        default:
            return FALSE;
    }
}

void UpdaterDialog::CreatePanels() {
    serialPanelBt_ = std::make_unique<SerialPanel>();
    serialPanelUsb_ = std::make_unique<SerialPanel>();
    networkPanel_ = std::make_unique<NetworkPanel>();
    serialPanelBt_->Create(instance_, IDD_SERIAL_PANEL_BT, window_);
    serialPanelUsb_->Create(instance_, IDD_SERIAL_PANEL_USB, window_);
    networkPanel_->Create(instance_, IDD_NETWORK_PANEL, window_);
}

void UpdaterDialog::OnInitDialog() {
    AddAboutToSystemMenu();
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    InitEngine(this, &UpdaterDialog::ReportFromEngine);
    // The pane keeps every text until Clear; the control's default limit
    // would silently drop everything after about 32,000 characters.
    SendDlgItemMessageW(window_, IDC_OUTPUT, EM_SETLIMITTEXT, 0, 0);
    PlacePanels();
    FillPanels();
    SendDlgItemMessageW(window_, IDC_RADIO_BT, BM_CLICK, 0, 0);
    CenterWindow(window_);
    SetFocus(GetDlgItem(window_, IDC_UPDATE));
}

void UpdaterDialog::AddAboutToSystemMenu() {
    HMENU menu = GetSystemMenu(window_, FALSE);
    if (menu == nullptr) {
        return;
    }
    wchar_t text[128] = {};
    if (LoadStringW(instance_, IDS_ABOUTBOX, text, 128) > 0) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
    }
}

void UpdaterDialog::PlacePanels() {
    RECT box;
    GetWindowRect(GetDlgItem(window_, IDC_COMM_PORT_BOX), &box);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
    const LinkPanel* panels[] = {serialPanelBt_.get(), serialPanelUsb_.get(), networkPanel_.get()};
    for (const LinkPanel* panel : panels) {
        // Above the group box, which would otherwise clip the panel away.
        SetWindowPos(panel->Window(), HWND_TOP, box.left, box.top, box.right - box.left,
                     box.bottom - box.top, SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

void UpdaterDialog::FillPanels() {
    const std::vector<std::string> ports = devices::ListPorts();
    for (const SerialPanel* panel : {serialPanelBt_.get(), serialPanelUsb_.get()}) {
        panel->FillPorts(ports);
        panel->FillBaudRates(ThisProduct().defaultBaudIndex);
    }
    networkPanel_->SetDefaults();
}

bool UpdaterDialog::OnPaint() {
    if (!IsIconic(window_)) {
        return false;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(window_, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon_);
    EndPaint(window_, &paint);
    return true;
}

void UpdaterDialog::OnCommand(int id) {
    switch (id) {
        case IDC_RADIO_BT:
        case IDC_RADIO_USB:
        case IDC_RADIO_WIFI:
            ShowPanel(id);
            break;
        case IDC_BROWSE:
            OnBrowse();
            break;
        case IDC_UPDATE:
            StartJob(JobKind::kUpdate);
            break;
        case IDC_READ:
            StartJob(JobKind::kRead);
            break;
        case IDC_CLEAR:
            // What was reported before the click goes before it, as Clear
            // empties the pane of everything said so far.
            ShowQueuedReports();
            AppendOutput(std::wstring(), false);
            break;
        case IDOK:
            // Enter: nothing.
            break;
        case IDCANCEL:
            OnCancelWindow();
            break;
        default:
            break;
    }
}

void UpdaterDialog::ShowPanel(int radioId) {
    serialPanelBt_->Show(radioId == IDC_RADIO_BT);
    serialPanelUsb_->Show(radioId == IDC_RADIO_USB);
    networkPanel_->Show(radioId == IDC_RADIO_WIFI);
}

void UpdaterDialog::OnBrowse() {
    static const wchar_t kFilter[] = L"Firmware File (*.*)\0*.*\0";
    wchar_t file[260] = {};
    OPENFILENAMEW choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = window_;
    choice.lpstrFilter = kFilter;
    choice.nFilterIndex = 1;
    choice.lpstrFile = file;
    choice.nMaxFile = 260;
    choice.lpstrDefExt = L"";
    choice.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&choice)) {
        SetDlgItemTextW(window_, IDC_FIRMWARE_PATH, file);
    }
}

bool UpdaterDialog::BuildConnection(std::string& connection) {
    const SerialPanel* serial = nullptr;
    if (IsDlgButtonChecked(window_, IDC_RADIO_BT) == BST_CHECKED) {
        serial = serialPanelBt_.get();
    } else if (IsDlgButtonChecked(window_, IDC_RADIO_USB) == BST_CHECKED) {
        serial = serialPanelUsb_.get();
    } else if (IsDlgButtonChecked(window_, IDC_RADIO_WIFI) != BST_CHECKED) {
        return false;
    }
    if (serial != nullptr) {
        std::wstring port;
        std::wstring rate;
        if (!serial->SelectedPort(port) || !serial->SelectedBaudRate(rate)) {
            return false;
        }
        connection = "com|" + Utf8FromWide(port) + ":" + Utf8FromWide(rate);
    } else {
        connection = "tcp|" + Utf8FromWide(networkPanel_->Address()) + ":" +
                     Utf8FromWide(networkPanel_->TcpPort());
    }
    // Refused, never cut: a cut address or port names another adapter.
    if (connection.size() > kConnectionLimit) {
        AppendOutput(kParameterError, true);
        return false;
    }
    return true;
}

void UpdaterDialog::StartJob(JobKind kind) {
    std::wstring typedPath;
    if (kind == JobKind::kUpdate) {
        typedPath = ControlText(GetDlgItem(window_, IDC_FIRMWARE_PATH));
        if (typedPath.empty()) {
            return;
        }
    }
    std::string connection;
    if (!BuildConnection(connection)) {
        return;
    }
    // Refused before the link opens: the engine could not open that file.
    std::string path;
    if (!EnginePathFromWide(typedPath, GetACP(), path)) {
        AppendOutput(kFileInvalid, true);
        return;
    }
    SetControlsEnabled(false);
    HWND progress = GetDlgItem(window_, IDC_PROGRESS);
    SendMessageW(progress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(progress, PBM_SETSTEP, 1, 0);
    SendMessageW(progress, PBM_SETPOS, 0, 0);

    // The previous job of this kind has ended (its last step re-enabled the
    // controls); this only collects its thread.
    std::unique_ptr<Thread>& thread = kind == JobKind::kUpdate ? updateThread_ : readThread_;
    JobThreadArgs& args = kind == JobKind::kUpdate ? updateArgs_ : readArgs_;
    thread.reset();
    args = JobThreadArgs{kind, connection, path, this};
    thread = std::make_unique<Thread>(&UpdaterDialog::JobThreadBody, &args);
}

void UpdaterDialog::JobThreadBody(void* argument) {
    const JobThreadArgs& args = *static_cast<JobThreadArgs*>(argument);
    // The link opens here, not on the window's thread: three connects to a
    // wrong address can each take the system's whole connect time-out. Its
    // texts reach the window in the same order either way.
    const int slot = OpenJobLink(args.connection.c_str(), args.firmwarePath.c_str());
    if (slot >= 0) {
        RunJobAndCloseLink(args.kind, slot);
    }
    // Queued behind this job's reports, hidden window or not, with a notice
    // of its own, so that the end is shown at once and not at the pace of
    // the reports. Sent only if it cannot be posted (the window's message
    // queue is at the system's limit): the controls must come back.
    UpdaterDialog& dialog = *args.window;
    dialog.reports_.EndJob();
    if (!PostMessageW(dialog.window_, kReportsWaitingMessage, 0, 0)) {
        SendMessageW(dialog.window_, kReportsWaitingMessage, 0, 0);
    }
}

void UpdaterDialog::OnCancelWindow() {
    if (!IsWindowEnabled(GetDlgItem(window_, IDC_UPDATE))) {
        // A job is running: end at once, and not as a success.
        TerminateProcess(GetCurrentProcess(), 1);
    }
    RequestEngineStop();
    updateThread_.reset();
    readThread_.reset();
    for (LinkPanel* panel : {static_cast<LinkPanel*>(serialPanelBt_.get()),
                             static_cast<LinkPanel*>(serialPanelUsb_.get()),
                             static_cast<LinkPanel*>(networkPanel_.get())}) {
        if (panel != nullptr) {
            panel->Destroy();
        }
    }
    serialPanelBt_.reset();
    serialPanelUsb_.reset();
    networkPanel_.reset();
    EndDialog(window_, IDCANCEL);
}

void UpdaterDialog::ReportFromEngine(void* userData, int kind, intptr_t value) {
    static_cast<UpdaterDialog*>(userData)->QueueReport(kind, value);
}

void UpdaterDialog::QueueReport(int kind, intptr_t value) {
    // Judged as it is made, whenever the window's thread shows it.
    if (!IsWindowVisible(window_)) {
        return;
    }
    bool notify = false;
    if (kind == kReportText) {
        notify = reports_.AddText(reinterpret_cast<const char*>(value));
    } else if (kind == kReportProgress) {
        notify = reports_.SetProgress(static_cast<int>(value));
    }
    if (notify && !PostMessageW(window_, kReportsWaitingMessage, 0, 0)) {
        reports_.NoticeLost();
    }
}

void UpdaterDialog::ShowQueuedReports() {
    int progress = ReportQueue::kNoProgress;
    const bool jobEnded = reports_.Take(shownTexts_, progress);
    // All in one append: the pane ends the same as with one per text.
    if (!shownTexts_.empty()) {
        AppendOutput(WideFromEngineText(shownTexts_.c_str()), true);
    }
    // Only the newest value: the bar is drawn once, not for every record.
    if (progress != ReportQueue::kNoProgress) {
        SendDlgItemMessageW(window_, IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(progress), 0);
    }
    // Only now, with the job's every text in the pane.
    if (jobEnded) {
        SetControlsEnabled(true);
    }
}

void UpdaterDialog::OnReportsWaiting() {
    ShowQueuedReports();
    // The notice stays on its way until the queue is found empty at a tick:
    // reports made meanwhile send none and wait for the tick. Timer messages
    // come only when no other message waits, so a flood of reports never
    // holds up a click or a paint.
    SetTimer(window_, kShowTimer, kShowEveryMs, nullptr);
}

void UpdaterDialog::OnShowTimer() {
    if (reports_.MoreAfterShowing()) {
        ShowQueuedReports();
    } else {
        // Quiet for a tick: the next report sends a notice and is shown at once.
        KillTimer(window_, kShowTimer);
    }
}

void UpdaterDialog::AppendOutput(const std::wstring& text, bool append) {
    HWND pane = GetDlgItem(window_, IDC_OUTPUT);
    if (append) {
        const int end = GetWindowTextLengthW(pane);
        SendMessageW(pane, EM_SETSEL, end, end);
        SendMessageW(pane, EM_SCROLLCARET, 0, 0);
        SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    } else {
        SetWindowTextW(pane, text.c_str());
    }
    const LRESULT lines = SendMessageW(pane, EM_GETLINECOUNT, 0, 0);
    SendMessageW(pane, EM_LINESCROLL, 0, lines);
    InvalidateRect(pane, nullptr, TRUE);
    UpdateWindow(pane);
}

void UpdaterDialog::SetControlsEnabled(bool enable) {
    // Clear and the Output pane stay on throughout.
    for (const LinkPanel* panel : {static_cast<const LinkPanel*>(serialPanelBt_.get()),
                                   static_cast<const LinkPanel*>(serialPanelUsb_.get()),
                                   static_cast<const LinkPanel*>(networkPanel_.get())}) {
        panel->EnableInputs(enable);
    }
    for (int id : kJobControls) {
        HWND control = GetDlgItem(window_, id);
        if (control != nullptr) {
            EnableWindow(control, enable ? TRUE : FALSE);
        }
    }
}

}  // namespace zentrik::ui
