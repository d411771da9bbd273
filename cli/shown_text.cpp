/*
 * Applies the display rule: a printable ASCII byte is written as it is, and any other byte as \x
 * followed by two hex digits.
 */
#include "cli/shown_text.h"

#include "comm/hex_digits.h"

namespace zentrik::cli {

void AppendShownByte(std::string& out, unsigned char c) {
    if (c < 0x20 || c >= 0x7F) {
        const char shown[] = {'\\', 'x', HexDigit(c >> 4), HexDigit(c)};
        out.append(shown, sizeof shown);
    } else {
        out += static_cast<char>(c);
    }
}

std::string ShownText(const std::string& text) {
    std::string shown;
    // The reserve fits the common case where every byte is printable.
    shown.reserve(text.size());
    for (char c : text) {
        AppendShownByte(shown, static_cast<unsigned char>(c));
    }
    return shown;
}

}  // namespace zentrik::cli
