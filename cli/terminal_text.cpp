#include "cli/terminal_text.h"

#include "cli/shown_text.h"

namespace zentrik::cli {

bool AppendTerminalText(std::string& out, const char* text, bool atLineStart, const char* lineEnd) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        // A window shows a carriage return on its own as nothing, and a
        // terminal would go back over the line with it: it is dropped.
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            out += lineEnd;
            atLineStart = true;
            continue;
        }
        AppendShownByte(out, c);
        atLineStart = false;
    }
    return atLineStart;
}

}  // namespace zentrik::cli
