// What the bars of several links need from the terminal they are drawn on.
#pragma once

#include <cstdio>

namespace zentrik::cli {

// True when stream is a terminal that takes the escape sequences which move
// the cursor up and clear to the end of the screen. On Windows this turns
// them on for the console, where the console has them.
bool EnableCursorControl(std::FILE* stream);

// The terminal's width in columns; 80 when it cannot be told.
int TerminalColumns(std::FILE* stream);

}  // namespace zentrik::cli
