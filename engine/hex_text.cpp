/*
 * Classifies every byte through one table built at compile time. That table is used to split
 * firmware text into lines of hex digits and to turn those digits into bytes. Callers call
 * NextHexLine repeatedly, each call returning where the next line starts, and HexToBytes decodes
 * what it stored.
 */
#include "engine/hex_text.h"

#include "comm/hex_digits.h"

namespace zentrik {
namespace {

// Parsers walk every byte of a firmware file through these two functions, so
// each byte costs one table look-up.
constexpr uint8_t kLineEnd = 0x80;
// Both markers lie outside 0..15, so a class below 16 always means a hex digit.
constexpr uint8_t kNotHex = 0x40;

struct ByteClasses {
    // Per byte: its hex value (0..15), kLineEnd, or kNotHex.
    uint8_t of[256];
    // Every byte starts as kNotHex; digits and both letter cases then get their values (for
    // example 'b' gives 11), and only CR and LF become line ends.
    constexpr ByteClasses() : of() {
        for (int c = 0; c < 256; ++c) {
            of[c] = kNotHex;
        }
        for (int c = '0'; c <= '9'; ++c) {
            of[c] = static_cast<uint8_t>(c - '0');
        }
        for (int c = 'A'; c <= 'F'; ++c) {
            of[c] = static_cast<uint8_t>(c - 'A' + 10);
            of[c + 'a' - 'A'] = static_cast<uint8_t>(c - 'A' + 10);
        }
        of[static_cast<int>('\r')] = kLineEnd;
        of[static_cast<int>('\n')] = kLineEnd;
    }
};

constexpr ByteClasses kClasses;

bool IsLineEnd(uint8_t c) {
    return kClasses.of[c] == kLineEnd;
}

// A non-hex character counts as 0.
int HexValue(char c) {
    uint8_t value = kClasses.of[static_cast<uint8_t>(c)];
    return value < 16 ? value : 0;
}

}  // namespace

const char* SkipPrefix(const char* text, const char* prefix, int n) {
    if (n <= 0) {
        return text;
    }
    // Stops at the first difference, the end of either string or n characters, so a partial match
    // still advances: SkipPrefix("VTI123", "VTI", 3) points at "123", and "VX" against "VTI" moves
    // past the V.
    for (int i = 0; i < n && *text != '\0' && *prefix != '\0' && *text == *prefix; ++i) {
        ++text;
        ++prefix;
    }
    return text;
}

char* SkipPrefix(char* text, const char* prefix, int n) {
    return const_cast<char*>(SkipPrefix(static_cast<const char*>(text), prefix, n));
}

void RemoveChar(char* text, char c) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != c) {
            *out++ = *in;
        }
    }
    *out = '\0';
}

int NextHexLine(const uint8_t* data, int length, int position, char* out, int capacity,
                int* digitCount) {
    if (position < 0) {
        position = length;
    }
    int stored = 0;
    int digits = 0;
    const int room = capacity - 1;
    while (position < length) {
        uint8_t value = kClasses.of[data[position]];
        if (value == kLineEnd) {
            break;
        }
        ++position;
        if (value < 16) {
            // Digits beyond the room in out are still counted, so a caller can refuse an overlong
            // line by its true length.
            if (stored < room) {
                out[stored++] = HexDigit(value);
            }
            ++digits;
        }
    }
    // Eats a whole run of CR and LF, so CRLF, LF and blank lines all end one line and the next
    // call starts on a character of the next one.
    while (position < length && IsLineEnd(data[position])) {
        ++position;
    }
    // With capacity 0 nothing is written, not even the NUL.
    if (capacity > 0) {
        out[stored] = '\0';
    }
    if (digitCount != nullptr) {
        *digitCount = digits;
    }
    return position;
}

void HexToBytes(const char* text, uint8_t* out) {
    int i = 0;
    // Decodes pairs until the text ends; "1A3" gives 0x1A, then 0x30 from the odd last digit.
    for (; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
        out[i / 2] = static_cast<uint8_t>(HexValue(text[i]) << 4 | HexValue(text[i + 1]));
    }
    // An odd last digit sets only the high nibble.
    if (text[i] != '\0') {
        out[i / 2] = static_cast<uint8_t>(HexValue(text[i]) << 4);
    }
}

}  // namespace zentrik
