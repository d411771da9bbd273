/*
 * Escapes a C string into a quoted JSON string byte by byte. WriteJsonString builds the same text
 * in a temporary string and writes it with one fwrite.
 */
#include "cli/json_text.h"

#include <cstdio>

#include "comm/hex_digits.h"

namespace zentrik::cli {

void AppendJsonString(std::string& out, const char* text) {
    out += '"';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    const char escaped[] = {
                        '\\', 'u', '0', '0', LowerHexDigit(c >> 4), LowerHexDigit(c)};
                    out.append(escaped, sizeof escaped);
                } else {
                    out += static_cast<char>(c);
                }
                break;
        }
    }
    out += '"';
}

void WriteJsonString(std::FILE* out, const char* text) {
    std::string json;
    AppendJsonString(json, text);
    // One fwrite, so the string reaches the stream as a single piece.
    std::fwrite(json.data(), 1, json.size(), out);
}

}  // namespace zentrik::cli
