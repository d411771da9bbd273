// Small text helpers for replies and hexadecimal firmware text.
#pragma once

#include <cstdint>

namespace zentrik {

// Position in text after the part that equals prefix (at most n characters).
const char* SkipPrefix(const char* text, const char* prefix, int n);
char* SkipPrefix(char* text, const char* prefix, int n);

// Removes every c from text in place.
void RemoveChar(char* text, char c);

// Takes the line that starts at position: its hex digits (upper case, other
// characters dropped) go to out, NUL-terminated, at most capacity - 1 of them;
// *digitCount (if given) receives the line's full number of digits, which
// may exceed what out holds. Returns where the next line starts.
int NextHexLine(const uint8_t* data, int length, int position, char* out, int capacity,
                int* digitCount = nullptr);

// Hex digits to bytes, high nibble first; out must hold (strlen(text) + 1) / 2
// bytes. A non-hex character counts as 0.
void HexToBytes(const char* text, uint8_t* out);

}  // namespace zentrik
