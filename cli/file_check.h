// Checks a FILE argument before any link is opened.
#pragma once

#include <string>

namespace zentrik::cli {

// Empty when path names a regular file that opens for reading and fits the
// engine's 1023-character path field; otherwise a one-line reason.
std::string CheckInputFile(const std::string& path);

}  // namespace zentrik::cli
