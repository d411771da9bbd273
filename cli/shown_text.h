// The one rule for showing text that did not come from this program (an
// adapter's reply, a file's texts, a path) on a terminal, in a log or in a
// CSV cell: bytes a terminal could act on, control bytes, DEL and every byte
// of 0x80 and above, are written as \xNN; the rest as they are.
#pragma once

#include <string>

namespace zentrik::cli {

// Appends byte c as the rule says.
void AppendShownByte(std::string& out, unsigned char c);

// The whole text as the rule says.
std::string ShownText(const std::string& text);

}  // namespace zentrik::cli
