// Hex digits, for every place that writes bytes as text: the traffic log,
// the firmware records, the escapes of outside text.
#pragma once

#include <string>

namespace zentrik {

// The digit of value's low four bits.
inline char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 15];
}
inline char LowerHexDigit(unsigned value) {
    return "0123456789abcdef"[value & 15];
}

// Two upper-case digits, high nibble first.
inline void AppendHexByte(std::string& out, unsigned char byte) {
    out += HexDigit(byte >> 4);
    out += HexDigit(byte);
}

}  // namespace zentrik
