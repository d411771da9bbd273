// The tools' command lines:
//   zentrik-fw update --link LINK [--json] [--log-level N] FILE
//   zentrik-fw read   --link LINK [--json]
//   zentrik-fw inspect [--json] FILE
//   zentrik-fw ports
//   kelo-fw update --link LINK [--json] [--log-level N] FILE
#pragma once

#include <string>

namespace zentrik::cli {

enum class Tool { kZentrik, kKelo };
enum class Command { kNone, kUpdate, kRead, kInspect, kPorts };

struct CommandLine {
    Command command = Command::kNone;
    std::string link;
    std::string file;
    bool json = false;
    int logLevel = 0;
};

struct ParseOutcome {
    bool proceed = false;  // true: carry out the command
    int exitCode = 0;      // when !proceed
    std::string output;    // help text for stdout, when asked for
    std::string error;     // one-line reason for a usage error
};

const char* ToolName(Tool tool);

ParseOutcome ParseCommandLine(Tool tool, int argc, const char* const* argv, CommandLine& line);

}  // namespace zentrik::cli
