// Reading numbers out of the texts of connection strings.
#pragma once

#include <string>

namespace zentrik {

// The leading decimal integer of text, read as atoi does: leading white space
// and one sign are skipped, reading stops at the first other character, and
// text without digits gives 0. Values beyond int saturate instead of wrapping.
int LeadingDecimal(const std::string& text);

}  // namespace zentrik
