// What the simulated boot loaders check in the records they are sent, and
// what they read from them.
#pragma once

#include <string>
#include <string_view>

namespace zentrik::sim {

// Upper-case hex digits only (what the engine sends), at least one.
bool IsHexDigits(std::string_view text);

// A "VTBL" body: the 67 bytes of a line record after its type byte; with
// a type of 0, 1 or 2 the record's bytes sum to 0xFF.
bool LineBodyIsValid(std::string_view body);

// The body of the all-zero information record that closes a line download.
bool IsClosingLineBody(std::string_view body);

// The version name carried by a line information record body ("" when the
// body is not one or its texts do not fit).
std::string LineInfoVersionName(std::string_view body);

// A 33x block: length (16 bits, at most 130), data, sum of the data.
bool BlockIsValid(std::string_view digits);

// An 11xx line: 14 to 4096 digits whose content bytes add up to the last two.
bool Line11xxIsValid(std::string_view digits);

// text with the version after its last 'v' or 'V' that a digit follows
// replaced by version ("Kelo01 v4.0.10" + "4.0.11" -> "Kelo01 v4.0.11");
// unchanged when there is no such letter.
std::string WithVersion(const std::string& text, const std::string& version);

}  // namespace zentrik::sim
