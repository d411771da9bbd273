#include "cli/json_text.h"

#include <cstdio>

namespace zentrik::cli {

void WriteJsonString(std::FILE* out, const char* text) {
    std::string json;
    AppendJsonString(json, text);
    std::fwrite(json.data(), 1, json.size(), out);
}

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
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
                break;
        }
    }
    out += '"';
}

}  // namespace zentrik::cli
