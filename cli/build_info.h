// What --version says: the tool, its version and the build it comes from.
#pragma once

#include <string>

#include "cli/tool_profile.h"

namespace zentrik::cli {

// "zentrik-fw 4.1.0 (build 1a2b3c4d5e, Linux x86_64, GNU 12.2.0, Release)", one line.
std::string VersionText(const ToolProfile& tool);

}  // namespace zentrik::cli
