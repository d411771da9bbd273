// The tools' command lines:
//   zentrik-fw update --link LINK [--link LINK ...] [--verify] [--wait] [--results FILE]
//                     [--json] [--log-level N] FILE
//   zentrik-fw read   --link LINK [--link LINK ...] [--json]
//   zentrik-fw inspect [--json] FILE
//   zentrik-fw ports [--json]
//   zentrik-fw --version
//   kelo-fw update ... (as zentrik-fw update), kelo-fw --version
#pragma once

#include <string>
#include <vector>

#include "cli/tool_profile.h"

namespace zentrik::cli {

struct CommandLine {
    Command command = Command::kNone;
    std::vector<std::string> links;  // in the order given, each once
    std::string file;
    bool json = false;
    int logLevel = 0;
    bool verify = false;      // update: confirm the adapter's version afterwards
    bool wait = false;        // update: one unit after another as they are plugged in
    std::string resultsFile;  // update: a CSV line per unit is appended here
};

struct ParseOutcome {
    bool proceed = false;  // true: carry out the command
    int exitCode = 0;      // when !proceed
    std::string output;    // help text for stdout, when asked for
    std::string error;     // one-line reason for a usage error
};

ParseOutcome ParseCommandLine(const ToolProfile& tool, int argc, const char* const* argv,
                              CommandLine& args);

}  // namespace zentrik::cli
