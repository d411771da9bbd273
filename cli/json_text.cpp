#include "cli/json_text.h"

namespace zentrik::cli {

void WriteJsonString(std::FILE* out, const char* text) {
    std::fputc('"', out);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        switch (c) {
            case '"':
                std::fputs("\\\"", out);
                break;
            case '\\':
                std::fputs("\\\\", out);
                break;
            case '\r':
                std::fputs("\\r", out);
                break;
            case '\n':
                std::fputs("\\n", out);
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    std::fprintf(out, "\\u%04x", c);
                } else {
                    std::fputc(c, out);
                }
                break;
        }
    }
    std::fputc('"', out);
}

}  // namespace zentrik::cli
