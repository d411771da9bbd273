/*
 * Reaches the Win32 console behind a C stream through its OS handle. Cursor control needs that
 * handle to be a console, and the width is that of the visible window, not the buffer. A
 * redirected stream has no console mode, so it gets false and 80 columns.
 */
#include <io.h>
#include <windows.h>

#include "cli/cursor_control.h"

namespace zentrik::cli {
namespace {

HANDLE ConsoleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

bool EnableCursorControl(std::FILE* stream) {
    const HANDLE console = ConsoleOf(stream);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
        return false;
    }
    // ENABLE_VIRTUAL_TERMINAL_PROCESSING; consoles before Windows 10 refuse it.
    const DWORD kVirtualTerminal = 0x0004;
    // A mode that already has the flag counts as success without calling SetConsoleMode again.
    return (mode & kVirtualTerminal) != 0 || SetConsoleMode(console, mode | kVirtualTerminal);
}

int TerminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (GetConsoleScreenBufferInfo(ConsoleOf(stream), &info)) {
        // A window spanning columns 0 to 119 gives 120.
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) {
            return columns;
        }
    }
    return 80;
}

}  // namespace zentrik::cli
