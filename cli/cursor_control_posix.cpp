/*
 * Treats a stream as cursor-capable when it is a terminal and TERM is set, non-empty and not
 * "dumb"; the width comes from TIOCGWINSZ, else 80.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "cli/cursor_control.h"

namespace zentrik::cli {

bool EnableCursorControl(std::FILE* stream) {
    const char* term = std::getenv("TERM");
    return isatty(fileno(stream)) == 1 && term != nullptr && term[0] != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

int TerminalColumns(std::FILE* stream) {
    winsize size = {};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

}  // namespace zentrik::cli
