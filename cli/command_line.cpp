#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/exit_codes.h"

namespace zentrik::cli {
namespace {

const char kLinkHelp[] = "com|NAME:BAUD (NAME a serial device or COM port) or tcp|IP:PORT";
const char kJsonHelp[] = "one JSON object per line on stdout, nothing else";
const char kLogHelp[] = "traffic-log level; above 2 writes the daily serial traffic log";
const char kFileHelp[] = "firmware file";

void AddUpdate(CLI::App& app, CommandLine& line) {
    CLI::App* update = app.add_subcommand("update", "write a firmware file to the adapter");
    update->add_option("--link", line.link, kLinkHelp)->required();
    update->add_flag("--json", line.json, kJsonHelp);
    update->add_option("--log-level", line.logLevel, kLogHelp);
    update->add_option("FILE", line.file, kFileHelp)->required();
    update->callback([&line] { line.command = Command::kUpdate; });
}

void AddRead(CLI::App& app, CommandLine& line) {
    CLI::App* read = app.add_subcommand("read", "show the adapter's version texts");
    read->add_option("--link", line.link, kLinkHelp)->required();
    read->add_flag("--json", line.json, kJsonHelp);
    read->callback([&line] { line.command = Command::kRead; });
}

void AddInspect(CLI::App& app, CommandLine& line) {
    CLI::App* inspect =
        app.add_subcommand("inspect", "show what a firmware file says about itself (no adapter)");
    inspect->add_flag("--json", line.json, "one JSON object on stdout");
    inspect->add_option("FILE", line.file, kFileHelp)->required();
    inspect->callback([&line] { line.command = Command::kInspect; });
}

void AddPorts(CLI::App& app, CommandLine& line) {
    CLI::App* ports = app.add_subcommand("ports", "list the serial ports, one per line");
    ports->callback([&line] { line.command = Command::kPorts; });
}

// CLI11's messages may span lines; a usage error is reported on one.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

bool IsCommand(Tool tool, const std::string& word) {
    if (tool == Tool::kKelo) {
        return word == "update";
    }
    return word == "update" || word == "read" || word == "inspect" || word == "ports";
}

}  // namespace

const char* ToolName(Tool tool) {
    return tool == Tool::kKelo ? "kelo-fw" : "zentrik-fw";
}

ParseOutcome ParseCommandLine(Tool tool, int argc, const char* const* argv, CommandLine& line) {
    CLI::App app(tool == Tool::kKelo ? "Firmware updater for the Kelo adapters"
                                     : "Firmware updater for Zentrik and Kelo OBD-II adapters",
                 ToolName(tool));
    app.require_subcommand(1);
    AddUpdate(app, line);
    if (tool == Tool::kZentrik) {
        AddRead(app, line);
        AddInspect(app, line);
        AddPorts(app, line);
    }

    ParseOutcome outcome;
    // Name a mistyped command plainly instead of CLI11's "subcommand required".
    if (argc > 1 && argv[1][0] != '-' && !IsCommand(tool, argv[1])) {
        outcome.exitCode = kExitUsage;
        outcome.error = std::string("unknown command '") + argv[1] + "' (" +
                        (tool == Tool::kKelo ? "the command is update"
                                             : "commands: update, read, inspect, ports") +
                        ")";
        return outcome;
    }
    try {
        app.parse(argc, argv);
        outcome.proceed = true;
    } catch (const CLI::CallForHelp& e) {
        std::ostringstream help;
        std::ostringstream ignored;
        outcome.exitCode = app.exit(e, help, ignored);
        outcome.output = help.str();
    } catch (const CLI::CallForAllHelp& e) {
        std::ostringstream help;
        std::ostringstream ignored;
        outcome.exitCode = app.exit(e, help, ignored);
        outcome.output = help.str();
    } catch (const CLI::ParseError& e) {
        outcome.exitCode = kExitUsage;
        outcome.error = OneLine(e.what());
    }
    return outcome;
}

}  // namespace zentrik::cli
