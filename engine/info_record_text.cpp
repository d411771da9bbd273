/*
 * Decodes one masked, length-prefixed text of an information record.
 */
#include "engine/info_record_text.h"

namespace zentrik {

bool ReadMaskedText(const uint8_t* bytes, int& at, int end, char (&out)[128]) {
    if (at >= end) {
        return false;
    }
    int length = bytes[at] ^ 0x2B;
    int from = at + 1;
    // The text plus its NUL must fit out and end within end; a length byte of 0x2B gives an empty
    // text.
    if (length >= static_cast<int>(sizeof out) || length > end - from) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        out[i] = static_cast<char>(bytes[from + i] ^ 0x4D);
    }
    out[length] = '\0';
    at = from + length;
    return true;
}

}  // namespace zentrik
