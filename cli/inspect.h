// `inspect`: what a firmware file says about itself, found the way the update
// job finds it, without an adapter.
#pragma once

#include <cstdio>
#include <string>

namespace zentrik::cli {

// Prints the report to out (human lines, or one JSON object when json).
// Returns 0 when a format accepts the file, 1 when it is refused, 2 when it
// cannot be found or read (one line on err).
int RunInspect(const char* program, const std::string& path, bool json, std::FILE* out,
               std::FILE* err);

}  // namespace zentrik::cli
