/*
 * Checks the hex-digit records sent to the simulated boot loaders and reads a version name out of
 * line information records. Every check first rejects anything that is not upper-case hex, so
 * ByteAt can turn digit pairs into bytes without checking them again. Each record kind then has
 * its own length rule and its own sum.
 */
#include "sim/record_checks.h"

#include <cstdint>

namespace zentrik::sim {
namespace {

constexpr size_t kLineBodyDigits = 134;  // 67 bytes
constexpr size_t kMaxBlockData = 130;
constexpr size_t kMin11xxDigits = 14;
constexpr size_t kMax11xxDigits = 4096;
// Where the texts of a line information record may lie, counted in body
// bytes (the record's bytes 7..62).
constexpr size_t kInfoTextsBegin = 6;
constexpr size_t kInfoTextsEnd = 62;

int HexValue(char c) {
    // Correct only for '0'-'9' and 'A'-'F', which is all that IsHexDigits lets through.
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

// Byte index of digits that are known to be hex.
uint8_t ByteAt(std::string_view digits, size_t index) {
    return static_cast<uint8_t>(HexValue(digits[2 * index]) << 4 | HexValue(digits[2 * index + 1]));
}

}  // namespace

bool IsHexDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool LineBodyIsValid(std::string_view body) {
    if (body.size() != kLineBodyDigits || !IsHexDigits(body)) {
        return false;
    }
    unsigned sum = 0;
    for (size_t i = 0; i < kLineBodyDigits / 2; ++i) {
        sum += ByteAt(body, i);
    }
    uint8_t low = static_cast<uint8_t>(sum);
    // Three low bytes pass, so a record whose type byte is 1 is valid when its body sums to 0xFE.
    return low == 0xFF || low == 0xFE || low == 0xFD;
}

bool IsClosingLineBody(std::string_view body) {
    if (body.size() != kLineBodyDigits || body.substr(0, 4) != "FFF1" || body.back() != 'F') {
        return false;
    }
    // Every digit from index 4 to 132 must be '0', so the first digit that is not '0' has to be
    // the final 'F' at index 133.
    return body.find_first_not_of('0', 4) == kLineBodyDigits - 1;
}

std::string LineInfoVersionName(std::string_view body) {
    if (!LineBodyIsValid(body) || body.substr(0, 4) != "FFF1") {
        return std::string();
    }
    size_t position = kInfoTextsBegin;
    std::string text;
    // Three texts, each preceded by its length, follow one another from body byte 6. Only the
    // third is returned, and any text that would reach past byte 62 makes the result empty.
    for (int field = 0; field < 3; ++field) {
        if (position >= kInfoTextsEnd) {
            return std::string();
        }
        size_t length = ByteAt(body, position) ^ 0x2B;
        ++position;
        if (position + length > kInfoTextsEnd) {
            return std::string();
        }
        text.clear();
        for (size_t i = 0; i < length; ++i) {
            text.push_back(static_cast<char>(ByteAt(body, position + i) ^ 0x4D));
        }
        position += length;
    }
    return text;
}

bool BlockIsValid(std::string_view digits) {
    if (digits.size() % 2 != 0 || digits.size() < 6 || !IsHexDigits(digits)) {
        return false;
    }
    size_t bytes = digits.size() / 2;
    size_t n = static_cast<size_t>(ByteAt(digits, 0)) << 8 | ByteAt(digits, 1);
    // The sum byte at 2 + n must exist, and digits after it are allowed. For "000210203000", n =
    // 2, the data is 0x10 and 0x20, and the sum byte is 0x30, so the block passes.
    if (n > kMaxBlockData || 2 + n >= bytes) {
        return false;
    }
    uint8_t sum = 0;
    for (size_t i = 2; i < 2 + n; ++i) {
        sum = static_cast<uint8_t>(sum + ByteAt(digits, i));
    }
    return sum == ByteAt(digits, 2 + n);
}

bool Line11xxIsValid(std::string_view digits) {
    if (digits.size() < kMin11xxDigits || digits.size() > kMax11xxDigits || !IsHexDigits(digits)) {
        return false;
    }
    size_t bytes = digits.size() / 2;
    unsigned long sum = 0;
    // The sum does not wrap, and the last two bytes hold at most 0xFFFF, so a larger sum never
    // matches.
    for (size_t i = 0; i + 2 < bytes; ++i) {
        sum += ByteAt(digits, i);
    }
    unsigned long stored =
        static_cast<unsigned long>(ByteAt(digits, bytes - 2)) << 8 | ByteAt(digits, bytes - 1);
    return sum == stored;
}

std::string WithVersion(const std::string& text, const std::string& version) {
    // The scan runs backwards, so the last matching letter wins, and everything after it is
    // replaced: "X v1.2 beta" with "1.3" gives "X v1.3".
    for (size_t i = text.size(); i-- > 1;) {
        char letter = text[i - 1];
        if ((letter == 'v' || letter == 'V') && text[i] >= '0' && text[i] <= '9') {
            return text.substr(0, i) + version;
        }
    }
    return text;
}

}  // namespace zentrik::sim
