#include "cli/tool.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/inspect.h"
#include "cli/link_job.h"
#include "cli/port_list.h"
#include "cli/terminal.h"
#include "legacy/legacy_update_engine.h"

namespace zentrik::cli {
namespace {

int ListPortsCommand() {
    const std::vector<std::string> ports = ListPorts();
    for (const std::string& port : ports) {
        std::printf("%s\n", port.c_str());
    }
    std::fflush(stdout);
    return kExitSuccess;
}

std::unique_ptr<UpdateEngine> MakeLegacyEngine() {
    return std::make_unique<LegacyUpdateEngine>();
}

}  // namespace

int RunTool(Tool tool, int argc, const char* const* argv) {
    const char* program = ToolName(tool);
    CommandLine line;
    const ParseOutcome parsed = ParseCommandLine(tool, argc, argv, line);
    if (!parsed.proceed) {
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "%s: %s (try --help)\n", program, parsed.error.c_str());
        }
        std::fputs(parsed.output.c_str(), stdout);
        std::fflush(stdout);
        return parsed.exitCode;
    }

    // The port list and the inspection are one report each: held whole and
    // written at the end in one piece, whatever stdout is (unbuffered on a
    // Windows console, where the C runtime would write it a piece at a time).
    if (line.command == Command::kPorts || line.command == Command::kInspect) {
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    }
    switch (line.command) {
        case Command::kPorts:
            return ListPortsCommand();
        case Command::kInspect:
            if (line.json) {
                UseBinaryOutput(stdout);
            }
            return RunInspect(program, line.file, line.json, stdout, stderr);
        case Command::kUpdate:
        case Command::kRead: {
            LinkJobRequest request;
            request.program = program;
            request.kind =
                line.command == Command::kUpdate ? JobKind::kUpdate : JobKind::kReadVersions;
            request.link = line.link;
            request.file = line.file;
            request.json = line.json;
            request.logLevel = line.logLevel;
            if (tool == Tool::kKelo) {
                request.makeEngine = &MakeLegacyEngine;
            }
            return RunLinkJob(request);
        }
        case Command::kNone:
            break;
    }
    std::fprintf(stderr, "%s: a command is required (try --help)\n", program);
    return kExitUsage;
}

}  // namespace zentrik::cli
