#include "cli/terminal_text.h"

namespace zentrik::cli {

bool WriteTerminalText(std::FILE* out, const char* text, bool atLineStart) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        // A window shows a carriage return on its own as nothing, and a
        // terminal would go back over the line with it: it is dropped.
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            std::fputc('\n', out);
            atLineStart = true;
            continue;
        }
        if (c < 0x20 || c >= 0x7F) {
            std::fprintf(out, "\\x%02X", c);
        } else {
            std::fputc(c, out);
        }
        atLineStart = false;
    }
    return atLineStart;
}

}  // namespace zentrik::cli
