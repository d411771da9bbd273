#include "comm/ipv4_address.h"

namespace zentrik {
namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// One part at text[at]: its value (capped above 32 bits) and where it ends;
// false when there is no digit or a digit outside the part's base.
bool ReadPart(const std::string& text, size_t& at, uint64_t& value) {
    int base = 10;
    bool digits = false;
    if (at < text.size() && text[at] == '0') {
        base = 8;
        digits = true;
        ++at;
        if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
            base = 16;
            digits = false;
            ++at;
        }
    }
    value = 0;
    for (; at < text.size(); ++at) {
        int digit = DigitValue(text[at], base);
        if (digit < 0) {
            // 8 and 9 in an octal part make the whole text no address.
            if (base == 8 && (text[at] == '8' || text[at] == '9')) {
                return false;
            }
            break;
        }
        digits = true;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            value = 0x100000000u;
        }
    }
    return digits;
}

}  // namespace

bool ParseIPv4Address(const std::string& text, uint32_t& address) {
    uint64_t parts[4] = {};
    int count = 0;
    size_t at = 0;
    for (;;) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9' ||
            !ReadPart(text, at, parts[count])) {
            return false;
        }
        ++count;
        if (at < text.size() && text[at] == '.' && count < 4) {
            ++at;
            continue;
        }
        break;
    }
    if (at < text.size() && !IsSpace(text[at])) {
        return false;
    }
    // Every part but the last is one byte; the last fills the bytes left.
    uint64_t value = 0;
    for (int part = 0; part + 1 < count; ++part) {
        if (parts[part] > 0xFF) {
            return false;
        }
        value |= parts[part] << (24 - 8 * part);
    }
    const uint64_t lastLimit = 0xFFFFFFFFu >> (8 * (count - 1));
    if (parts[count - 1] > lastLimit) {
        return false;
    }
    value |= parts[count - 1];
    if (value == 0xFFFFFFFFu) {
        return false;
    }
    address = static_cast<uint32_t>(value);
    return true;
}

}  // namespace zentrik
