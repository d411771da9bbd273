/*
 * Hosts the link panels as modeless child dialogs and fills and reads their controls. Create
 * passes the panel object to Proc, which stores it in the dialog's user data at WM_INITDIALOG and
 * sends later button clicks to the panel's virtual OnCommand; SerialPanel uses this for its
 * refresh button. SerialPanel fills the port and baud combo boxes and reads their selections
 * through SelectedEntry, while NetworkPanel sets and reads the address and port edits.
 */
#include "ui/link_panels.h"

#include "devices/port_list.h"
#include "ui/resource_ids.h"
#include "ui/window_text.h"

namespace zentrik::ui {
namespace {

// Copies the selected entry's text into text; returns false, leaving text untouched, when nothing
// is selected or the length query fails.
bool SelectedEntry(HWND list, std::wstring& text) {
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return false;
    }
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) {
        return false;
    }
    // One extra character for the terminating null the combo box writes; it is trimmed off after
    // the copy.
    text.assign(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return true;
}

void EnableControl(HWND control, bool enable) {
    EnableWindow(control, enable ? TRUE : FALSE);
}

}  // namespace

bool LinkPanel::Create(HINSTANCE instance, int templateId, HWND parent) {
    window_ = CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), parent, &LinkPanel::Proc,
                                 reinterpret_cast<LPARAM>(this));
    return window_ != nullptr;
}

void LinkPanel::Destroy() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

void LinkPanel::Show(bool visible) const {
    ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

INT_PTR CALLBACK LinkPanel::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        // The main window keeps the focus.
        return FALSE;
    }
    auto* panel = reinterpret_cast<LinkPanel*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find null user data and are left unhandled; only
    // commands go further.
    if (panel == nullptr || message != WM_COMMAND) {
        return FALSE;
    }
    const int id = LOWORD(wParam);
    // Enter and Esc must never close a panel.
    if (id == IDOK || id == IDCANCEL) {
        return TRUE;
    }
    // Only button clicks reach OnCommand; other notifications, such as combo box selection
    // changes, return FALSE.
    if (HIWORD(wParam) == BN_CLICKED) {
        panel->OnCommand(id);
        return TRUE;
    }
    return FALSE;
}

// Thirteen rates in list order; ProductConfig::defaultBaudIndex and FillBaudRates' selectedIndex
// index into this order, e.g. 2 selects 38400.
const wchar_t* const SerialPanel::kBaudRates[13] = {
    L"9600",   L"19200",  L"38400",   L"57600",   L"115200",  L"230400", L"256000",
    L"460800", L"500000", L"1000000", L"2000000", L"4000000", L"8000000"};

void SerialPanel::EnableInputs(bool enable) const {
    EnableControl(Control(IDC_PORT_LIST), enable);
    EnableControl(Control(IDC_BAUD_LIST), enable);
    EnableControl(Control(IDC_REFRESH), enable);
}

void SerialPanel::AppendPorts(const std::vector<std::string>& names) const {
    HWND list = Control(IDC_PORT_LIST);
    for (const std::string& name : names) {
        // COM names are plain ASCII.
        const std::wstring wide(name.begin(), name.end());
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

void SerialPanel::FillPorts(const std::vector<std::string>& names) const {
    HWND list = Control(IDC_PORT_LIST);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    AppendPorts(names);
    // An empty list is left with no selection, so SelectedPort then returns false.
    if (!names.empty()) {
        SendMessageW(list, CB_SETCURSEL, 0, 0);
    }
}

void SerialPanel::FillBaudRates(int selectedIndex) const {
    HWND list = Control(IDC_BAUD_LIST);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const wchar_t* rate : kBaudRates) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rate));
    }
    // selectedIndex is a position in kBaudRates, since the rates were just added in array order.
    SendMessageW(list, CB_SETCURSEL, selectedIndex, 0);
}

bool SerialPanel::SelectedPort(std::wstring& name) const {
    return SelectedEntry(Control(IDC_PORT_LIST), name);
}

bool SerialPanel::SelectedBaudRate(std::wstring& rate) const {
    return SelectedEntry(Control(IDC_BAUD_LIST), rate);
}

void SerialPanel::OnCommand(int id) {
    if (id == IDC_REFRESH) {
        Refresh();
    }
}

void SerialPanel::Refresh() const {
    HWND list = Control(IDC_PORT_LIST);
    // Read before the reset, which clears the selection.
    const LRESULT remembered = SendMessageW(list, CB_GETCURSEL, 0, 0);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const std::vector<std::string> names = devices::ListPorts();
    AppendPorts(names);
    if (names.empty()) {
        return;
    }
    // The remembered position, not the remembered name.
    const LRESULT count = static_cast<LRESULT>(names.size());
    // Example: with the third entry selected (2) and only two ports now listed, 2 is out of range
    // and the first port is selected; with nothing selected (CB_ERR, -1) it also falls back to 0.
    const LRESULT index = remembered >= 0 && remembered < count ? remembered : 0;
    SendMessageW(list, CB_SETCURSEL, index, 0);
}

void NetworkPanel::EnableInputs(bool enable) const {
    EnableControl(Control(IDC_IP_ADDRESS), enable);
    EnableControl(Control(IDC_IP_PORT), enable);
}

void NetworkPanel::SetDefaults() const {
    SetWindowTextW(Control(IDC_IP_ADDRESS), L"192.168.0.10");
    SetWindowTextW(Control(IDC_IP_PORT), L"35000");
}

std::wstring NetworkPanel::Address() const {
    return ControlText(Control(IDC_IP_ADDRESS));
}

std::wstring NetworkPanel::TcpPort() const {
    return ControlText(Control(IDC_IP_PORT));
}

}  // namespace zentrik::ui
