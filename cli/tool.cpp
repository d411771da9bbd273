/*
 * Sends a parsed command line to the port listing, the file inspection or a link job, and turns
 * the parser's outcome into messages and an exit code. RunTool parses first, gives stdout a large
 * full buffer for the two report commands, and then builds the link job's request from the parsed
 * arguments. ListPortsCommand writes either one JSON object per port or one port name per line.
 */
#include "cli/tool.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/inspect.h"
#include "cli/json_object.h"
#include "cli/link_job.h"
#include "cli/terminal.h"
#include "devices/port_list.h"

namespace zentrik::cli {
namespace {

// A key whose value is empty is left out of the object entirely, so a port with no known serial
// has no "serial" key at all.
void AddField(JsonObject& object, const char* key, const std::string& value) {
    if (!value.empty()) {
        object.Text(key, value);
    }
}

int ListPortsCommand(const char* program, bool json) {
    if (json) {
        // Binary mode keeps the "\n" after each object a single byte on Windows too.
        UseBinaryOutput(stdout);
        const std::vector<devices::PortInfo> ports = devices::DescribePorts();
        for (const devices::PortInfo& port : ports) {
            JsonObject object("port", std::string());
            object.Text("name", port.name).Text("device", port.device);
            AddField(object, "vendorId", port.vendorId);
            AddField(object, "productId", port.productId);
            AddField(object, "serial", port.serial);
            AddField(object, "manufacturer", port.manufacturer);
            AddField(object, "product", port.product);
            std::printf("%s\n", object.Done().c_str());
        }
        // stdout is flushed before the note goes to stderr, so the note comes after the report
        // when both streams go to the same place. An empty list still counts as success.
        std::fflush(stdout);
        if (ports.empty()) {
            std::fprintf(stderr, "%s: no serial port found\n", program);
        }
        return kExitSuccess;
    }
    const std::vector<std::string> ports = devices::ListPorts();
    for (const std::string& port : ports) {
        std::printf("%s\n", port.c_str());
    }
    std::fflush(stdout);
    if (ports.empty()) {
        std::fprintf(stderr, "%s: no serial port found\n", program);
    }
    return kExitSuccess;
}

}  // namespace

int RunTool(const ToolProfile& tool, int argc, const char* const* argv) {
    const char* program = tool.name;
    CommandLine args;
    const ParseOutcome parsed = ParseCommandLine(tool, argc, argv, args);
    // When the parser says not to go on, any error goes to stderr first, then whatever output the
    // parser produced goes to stdout, and the parser's own exit code is returned as it is.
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
    if (args.command == Command::kPorts || args.command == Command::kInspect) {
        // setvbuf has to come before any output on stdout, which is why it is called here, before
        // the command runs. 1 << 16 gives a 65536-byte buffer.
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    }
    switch (args.command) {
        case Command::kPorts:
            return ListPortsCommand(program, args.json);
        case Command::kInspect:
            if (args.json) {
                UseBinaryOutput(stdout);
            }
            return RunInspect(program, args.file, args.json, stdout, stderr);
        case Command::kUpdate:
        case Command::kRead: {
            LinkJobRequest request;
            request.program = program;
            request.kind = args.command == Command::kUpdate ? JobKind::kUpdate : JobKind::kRead;
            request.links = args.links;
            request.file = args.file;
            request.json = args.json;
            request.logLevel = args.logLevel;
            request.verify = args.verify;
            request.wait = args.wait;
            request.resultsFile = args.resultsFile;
            // The request points into the profile, so the profile must outlive the job.
            request.product = &tool.product;
            return RunLinkJob(request);
        }
        case Command::kNone:
            break;
    }
    // Reached for kNone and for any command value not handled above.
    std::fprintf(stderr, "%s: a command is required (try --help)\n", program);
    return kExitUsage;
}

}  // namespace zentrik::cli
