/*
 * Drives another dialog program from outside its process, as a person would. DialogProgram starts
 * the program, waits for its top-level dialog, and then works its controls through window
 * messages. A message is sent when the test must wait for the handler to run. It is posted when
 * the handler may open a modal box, or when keys must pass through the program's own message loop.
 * The program's windows are found by enumerating top-level windows by process id, and every wait
 * polls a condition through WaitFor up to a bound.
 */
#include "window_driver.h"

#include <commctrl.h>

namespace zentrik::testing {
namespace {

// Poll interval of WaitFor; a wait can overrun its bound by about this much plus one check.
constexpr int kPollMs = 20;
// Control id of the progress bar whose step Sync uses as a marker.
constexpr int kProgressId = 1013;

bool IsDialogWindow(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // "#32770" is the window class Windows gives dialog boxes; a longer class name is cut by the
    // buffer and so never matches.
    return std::wstring(name) == L"#32770";
}

struct WindowSearch {
    DWORD processId;
    HWND except;
    const std::wstring* caption;  // null: any captioned dialog without owner
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Windows of other processes, the excepted main window and hidden windows are skipped;
    // returning TRUE keeps the enumeration going.
    if (processId != search->processId || window == search->except || !IsWindowVisible(window)) {
        return TRUE;
    }
    const std::wstring caption = DialogProgram::Text(window);
    // With a caption, only an exact caption matches. Without one, the match is the first visible
    // captioned dialog of the process that has no owner, which rules out the boxes the main window
    // owns.
    const bool match = search->caption != nullptr ? caption == *search->caption
                                                  : IsDialogWindow(window) && !caption.empty() &&
                                                        GetWindow(window, GW_OWNER) == nullptr;
    if (match) {
        search->found = window;
        // Returning FALSE stops EnumWindows at the first match.
        return FALSE;
    }
    return TRUE;
}

struct MenuSearch {
    DWORD processId;
    HWND found;
};

// A popup menu of the process that is open now.
BOOL CALLBACK MatchMenu(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<MenuSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // "#32768" is the window class of popup menus.
    if (processId == search->processId && IsWindowVisible(window) &&
        std::wstring(name) == L"#32768") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

struct PanelSearch {
    std::vector<HWND> panels;
};

BOOL CALLBACK CollectPanel(HWND child, LPARAM parameter) {
    // EnumChildWindows visits all descendants, so nested dialogs are collected too, in enumeration
    // order.
    if (IsDialogWindow(child)) {
        reinterpret_cast<PanelSearch*>(parameter)->panels.push_back(child);
    }
    return TRUE;
}

void PostKey(HWND target, WPARAM key) {
    // The lParam carries a repeat count of 1 and the scan code in bits 16 to 23. The key-up also
    // sets bits 30 and 31: the key was down and is being released.
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(target, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
}

}  // namespace

DialogProgram::DialogProgram(const std::wstring& program) {
    // CreateProcessW may write into the command line, so it gets a writable buffer, with the
    // program path in quotes so that spaces keep it one argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_)) {
        // A failed start leaves null handles, so the destructor returns at once.
        process_ = {};
        return;
    }
    WaitForInputIdle(process_.hProcess, kWaitLimitMs);
    // Polls until the main dialog is found or the process has exited, so a program that dies on
    // start does not cost the full bound.
    WaitFor([this] {
        WindowSearch search{process_.dwProcessId, nullptr, nullptr, nullptr};
        EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
        window_ = search.found;
        return window_ != nullptr || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
    });
}

DialogProgram::~DialogProgram() {
    if (process_.hProcess == nullptr) {
        return;
    }
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
        // A program still running is ended with code 99, so a test never leaves it behind.
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, kWaitLimitMs);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

std::vector<HWND> DialogProgram::Panels() const {
    PanelSearch search;
    EnumChildWindows(window_, &CollectPanel, reinterpret_cast<LPARAM>(&search));
    return search.panels;
}

HWND DialogProgram::VisiblePanel() const {
    HWND visible = nullptr;
    for (HWND panel : Panels()) {
        if (IsWindowVisible(panel)) {
            // A second visible panel gives null, as does no visible panel.
            if (visible != nullptr) {
                return nullptr;
            }
            visible = panel;
        }
    }
    return visible;
}

bool DialogProgram::Click(HWND button) const {
    if (button == nullptr || !Enabled(button) || !Visible(button)) {
        return false;
    }
    // Sent, so it returns only after the button's handler has run; a handler that opens a modal
    // box would hold it there.
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
}

bool DialogProgram::ClickAndGoOn(HWND button) const {
    if (button == nullptr || !Enabled(button) || !Visible(button)) {
        return false;
    }
    // Posted, so it returns at once, for buttons whose handler opens a modal box.
    PostMessageW(button, BM_CLICK, 0, 0);
    return true;
}

void DialogProgram::Type(HWND edit, const std::wstring& text) const {
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool DialogProgram::Pick(HWND list, int index) const {
    if (!Enabled(list)) {
        return false;
    }
    // CB_SETCURSEL returns the new index, or CB_ERR when the index is out of range, so equality
    // means the pick took effect.
    return SendMessageW(list, CB_SETCURSEL, index, 0) == index;
}

bool DialogProgram::Pick(HWND list, const std::wstring& entry) const {
    const std::vector<std::wstring> entries = Entries(list);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == entry) {
            // The first entry equal in full is picked.
            return Pick(list, static_cast<int>(i));
        }
    }
    return false;
}

HWND DialogProgram::Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // The focus is asked of the dialog's thread, which works across processes.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

void DialogProgram::PressEnter() const {
    HWND focus = Focus();
    // Falls back to the main window when the thread has no focus window.
    PostKey(focus != nullptr ? focus : window_, VK_RETURN);
}

void DialogProgram::PressEscape() const {
    HWND focus = Focus();
    PostKey(focus != nullptr ? focus : window_, VK_ESCAPE);
}

void DialogProgram::CloseBox() const {
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogProgram::SystemCommand(WPARAM command) const {
    // Posted: the command may open a modal box, which would hold a sent message.
    PostMessageW(window_, WM_SYSCOMMAND, command, 0);
}

HWND DialogProgram::OpenSystemMenu() const {
    // What the window's default handling makes of Alt+Space.
    PostMessageW(window_, WM_SYSCOMMAND, SC_KEYMENU, L' ');
    MenuSearch search{process_.dwProcessId, nullptr};
    // The menu opens asynchronously; the result is null when none appeared within the bound.
    WaitFor([&] {
        EnumWindows(&MatchMenu, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

void DialogProgram::PressMenuKey(HWND menu, WPARAM key) {
    // The menu's own message loop takes every key of the program's thread.
    PostKey(menu, key);
}

std::wstring DialogProgram::Text(HWND window) {
    // The length excludes the terminator; a control with no text gives an empty string without a
    // second call.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) {
        return std::wstring();
    }
    // One more character for the terminator that WM_GETTEXT writes; the text is then cut to the
    // count it reports.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::vector<std::wstring> DialogProgram::Entries(HWND list) {
    std::vector<std::wstring> entries;
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, i, 0);
        // At least one character, so &entry[0] is valid even for an empty entry.
        std::wstring entry(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
        // Wide: across processes Wine hands combo texts over only as UTF-16.
        SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
        entry.resize(length > 0 ? static_cast<size_t>(length) : 0);
        entries.push_back(entry);
    }
    return entries;
}

int DialogProgram::Selection(HWND list) {
    return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
}

bool DialogProgram::Checked(HWND button) {
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int DialogProgram::ProgressPosition(int id) const {
    return static_cast<int>(SendMessageW(Control(id), PBM_GETPOS, 0, 0));
}

HWND DialogProgram::FindOwnedWindow(const std::wstring& caption) const {
    WindowSearch search{process_.dwProcessId, window_, &caption, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool DialogProgram::Sync() const {
    // Posted messages of one thread are handled in order: once a marker
    // posted after them shows, they are all done. The marker is the progress
    // bar's step, which the window sets itself before every job.
    static int marker = 1000;
    // Each call uses a new marker, so a step left over from an earlier Sync is never taken for
    // this one.
    ++marker;
    HWND progress = Control(kProgressId);
    PostMessageW(progress, PBM_SETSTEP, marker, 0);
    // The wait also ends when the bar is gone, so a window that closes does not hold it until the
    // bound.
    const bool done = WaitFor(
        [&] { return SendMessageW(progress, PBM_GETSTEP, 0, 0) == marker || !IsWindow(progress); });
    // The step is set back to 1 once the marker has been seen or the wait has given up.
    SendMessageW(progress, PBM_SETSTEP, 1, 0);
    // False when the wait ran out or the window went away.
    return done && IsWindow(progress);
}

bool DialogProgram::Answers(int limitMs) const {
    DWORD_PTR result = 0;
    // WM_NULL does nothing, so a reply within the bound shows only that the window's thread is
    // taking messages.
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(limitMs),
                               &result) != 0;
}

bool DialogProgram::WaitFor(const std::function<bool()>& condition, int limitMs) {
    const ULONGLONG start = GetTickCount64();
    // The condition is tried before any sleep, so a condition that is already true returns at
    // once.
    while (!condition()) {
        if (GetTickCount64() - start > static_cast<ULONGLONG>(limitMs)) {
            return false;
        }
        Sleep(kPollMs);
    }
    return true;
}

int DialogProgram::WaitForExit(int limitMs) const {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limitMs)) != WAIT_OBJECT_0) {
        // -1 when the process has not ended within the bound; otherwise its exit code.
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
}

std::wstring SiblingProgram(const wchar_t* name) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    // The directory of the running executable plus name. With no separator, find_last_of gives
    // npos, npos + 1 is 0, and just the name is returned.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace zentrik::testing
