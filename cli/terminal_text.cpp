#include "cli/terminal_text.h"

namespace zentrik::cli {

bool WriteTerminalText(std::FILE* out, const char* text, bool atLineStart) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p[1] == '\n') {
                ++p;
            }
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
