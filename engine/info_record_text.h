// Pieces that the firmware parsers share: big-endian numbers and the masked,
// length-prefixed texts of an information record.
#pragma once

#include <cstdint>

namespace zentrik {

inline uint32_t BigEndian16(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
}

inline uint32_t BigEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Reads the text at bytes[at]: a length byte (XOR 0x2B), then that many
// characters (each XOR 0x4D), into out, NUL-terminated. The text must end
// before bytes[end] and fit out; otherwise false and out is left alone.
// On success at moves past the text.
bool ReadMaskedText(const uint8_t* bytes, int& at, int end, char (&out)[128]);

}  // namespace zentrik
