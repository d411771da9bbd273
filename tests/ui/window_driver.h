// Works a dialog program from outside, as a person would: starts it, finds
// its window and controls by id, clicks, types, picks list entries, reads
// texts, states and the progress position, presses Enter and Esc, works its
// system menu, closes it and collects its exit code. Everything goes through
// window messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace zentrik::testing {

// Bound of every wait: generous, so that only a real fault runs into it.
constexpr int kWaitLimitMs = 90000;

class DialogProgram {
  public:
    // Starts the program and waits until its main window is up. Started()
    // says whether it came up within the wait bound.
    explicit DialogProgram(const std::wstring& program);
    // Kills the program if it still runs, so a failed test leaves nothing behind.
    ~DialogProgram();
    DialogProgram(const DialogProgram&) = delete;
    DialogProgram& operator=(const DialogProgram&) = delete;

    bool Started() const { return window_ != nullptr; }
    HWND Window() const { return window_; }

    // A control of the main window; null when the template has none.
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    // The link panel that is visible now (there must be exactly one), and a
    // control on it.
    HWND VisiblePanel() const;
    HWND PanelControl(int id) const { return GetDlgItem(VisiblePanel(), id); }
    // Every link panel, visible or not.
    std::vector<HWND> Panels() const;

    // Clicks a button as a person can: false, and nothing sent, when it is
    // disabled or hidden.
    bool Click(HWND button) const;
    // The same for a button that opens a modal box: returns without waiting
    // for the box to close.
    bool ClickAndGoOn(HWND button) const;
    void Type(HWND edit, const std::wstring& text) const;
    bool Pick(HWND list, int index) const;
    bool Pick(HWND list, const std::wstring& entry) const;
    void PressEnter() const;
    void PressEscape() const;
    // The close box of the caption.
    void CloseBox() const;
    // Sends a system command, as the system menu does.
    void SystemCommand(WPARAM command) const;
    // Opens the caption's system menu as Alt+Space does; the open menu, or
    // null when none opened within the wait bound.
    HWND OpenSystemMenu() const;
    // Presses a key in the open menu (arrows move the highlight, Enter picks
    // the highlighted entry). Returns without waiting for what it opens.
    static void PressMenuKey(HWND menu, WPARAM key);

    static std::wstring Text(HWND window);
    static std::vector<std::wstring> Entries(HWND list);
    static int Selection(HWND list);
    static bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }
    static bool Visible(HWND window) { return IsWindowVisible(window) != FALSE; }
    static bool Checked(HWND button);
    int ProgressPosition(int id) const;
    // The control that has the keyboard focus in the program.
    HWND Focus() const;
    // A top-level window of the program other than the main window (a box
    // it opened) with this caption, or null.
    HWND FindOwnedWindow(const std::wstring& caption) const;

    // Returns once every message posted to the window so far has been handled.
    bool Sync() const;
    // Whether the window's thread takes a sent message within limitMs, as
    // the system asks before it calls a window "not responding".
    bool Answers(int limitMs) const;
    // Polls until condition holds; false when the bound passed first.
    static bool WaitFor(const std::function<bool()>& condition, int limitMs = kWaitLimitMs);
    // The process's exit code once it has ended, or -1 if it is still running
    // after limitMs.
    int WaitForExit(int limitMs = kWaitLimitMs) const;

  private:
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

// The path of a program built next to the running test.
std::wstring SiblingProgram(const wchar_t* name);

}  // namespace zentrik::testing
