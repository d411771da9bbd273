// Bytes as two uppercase hex digits each, and back: how the Windows serial
// tests and their pty peer (tests/wine) pass bytes in a text line.
// Free of GoogleTest, so the peer program can use it too.
#pragma once

#include <cstdlib>
#include <string>

#include "comm/hex_digits.h"

namespace zentrik {
namespace testing {

inline std::string ToHexDigits(const std::string& bytes) {
    std::string hex;
    for (unsigned char byte : bytes) {
        AppendHexByte(hex, byte);
    }
    return hex;
}

// A last odd digit is ignored.
inline std::string FromHexDigits(const std::string& hex) {
    std::string bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes += static_cast<char>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16));
    }
    return bytes;
}

}  // namespace testing
}  // namespace zentrik
