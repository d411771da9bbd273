// The whole of zentrik-fw and kelo-fw behind their main().
#pragma once

#include "cli/tool_profile.h"

namespace zentrik::cli {

// Returns the process's exit code (cli/exit_codes.h).
int RunTool(const ToolProfile& tool, int argc, const char* const* argv);

}  // namespace zentrik::cli
