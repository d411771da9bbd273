#include "cli/terminal_text.h"

namespace zentrik::cli {

bool AppendTerminalText(std::string& out, const char* text, bool atLineStart, const char* lineEnd) {
    static const char kHex[] = "0123456789ABCDEF";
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
        if (c < 0x20 || c >= 0x7F) {
            const char shown[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            out.append(shown, sizeof shown);
        } else {
            out += static_cast<char>(c);
        }
        atLineStart = false;
    }
    return atLineStart;
}

}  // namespace zentrik::cli
