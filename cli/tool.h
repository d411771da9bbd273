// The whole of zentrik-fw and kelo-fw behind their main().
#pragma once

#include "cli/command_line.h"

namespace zentrik::cli {

// Returns the process's exit code (cli/exit_codes.h).
int RunTool(Tool tool, int argc, const char* const* argv);

}  // namespace zentrik::cli
