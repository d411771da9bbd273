#include "engine/hex_text.h"

namespace zentrik {
namespace {

bool IsLineEnd(uint8_t c) {
    return c == '\r' || c == '\n';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return 0;
}

}  // namespace

const char* SkipPrefix(const char* text, const char* prefix, int n) {
    if (n <= 0) {
        return text;
    }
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
    int stored = 0;
    int digits = 0;
    if (position < 0) {
        position = length;  // nothing sensible to take
    }
    while (position < length && !IsLineEnd(data[position])) {
        uint8_t c = data[position++];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<uint8_t>(c - 'a' + 'A');
        }
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
            if (stored < capacity - 1) {
                out[stored++] = static_cast<char>(c);
            }
            ++digits;
        }
    }
    while (position < length && IsLineEnd(data[position])) {
        ++position;
    }
    if (capacity > 0) {
        out[stored] = '\0';
    }
    if (digitCount != nullptr) {
        *digitCount = digits;
    }
    return position;
}

int HexToBytes(const char* text, uint8_t* out) {
    for (int i = 0; text[i] != '\0'; ++i) {
        int value = HexValue(text[i]);
        if (i % 2 == 0) {
            out[i / 2] = static_cast<uint8_t>(value * 16);
        } else {
            out[i / 2] = static_cast<uint8_t>(out[i / 2] | value);
        }
    }
    return 1;
}

}  // namespace zentrik
