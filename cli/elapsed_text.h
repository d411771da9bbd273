// Elapsed time for people: "MM:SS", or "H:MM:SS" from an hour on.
#pragma once

#include <cstdint>
#include <string>

namespace zentrik::cli {

std::string ElapsedText(uint32_t ms);

}  // namespace zentrik::cli
