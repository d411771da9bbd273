/*
 * Builds a CLI11 parser whose subcommands match what the given ToolProfile offers, binding every
 * option straight into the caller's CommandLine fields. Each subcommand's callback records which
 * command ran, so after a parse args.command names the one chosen. ParseCommandLine first rejects
 * an unknown command word itself, then lets CLI11 parse and checks that no link is repeated. Help,
 * version and every usage error are turned into a ParseOutcome instead of being printed, so the
 * caller decides what goes to stdout or stderr and with which exit code.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/build_info.h"
#include "cli/exit_codes.h"

namespace zentrik::cli {
namespace {

const char kLinkHelp[] =
    "com|NAME:BAUD (NAME a serial device or COM port) or tcp|IP:PORT; repeat it for several "
    "adapters at once";
const char kVerifyHelp[] =
    "after the update, read the adapter's version and check it is the file's (line-format files)";
const char kWaitHelp[] =
    "serial links: wait for each unit to be plugged in, update it, wait for it to be removed, "
    "and again, until Ctrl-C";
const char kResultsHelp[] =
    "append one CSV line per unit: time, link, versions before and after, outcome";
const char kJsonHelp[] = "one JSON object per line on stdout, nothing else";
const char kLogHelp[] = "traffic-log level; above 2 writes the daily serial traffic log";
const char kFileHelp[] = "firmware file";

// required() makes every subcommand that calls this demand at least one --link.
void AddLinks(CLI::App& command, CommandLine& args) {
    // One LINK per --link, so a FILE after it is never taken for another.
    command.add_option("--link", args.links, kLinkHelp)->required()->allow_extra_args(false);
}

void AddUpdate(CLI::App& app, CommandLine& args) {
    CLI::App* update = app.add_subcommand(
        "update", "write a firmware file to the adapter on each LINK, all at the same time");
    AddLinks(*update, args);
    update->add_flag("--verify", args.verify, kVerifyHelp);
    update->add_flag("--wait", args.wait, kWaitHelp);
    update->add_option("--results", args.resultsFile, kResultsHelp);
    update->add_flag("--json", args.json, kJsonHelp);
    update->add_option("--log-level", args.logLevel, kLogHelp);
    update->add_option("FILE", args.file, kFileHelp)->required();
    // The callback runs only when this subcommand was given; the lambda keeps a reference to args,
    // which must outlive app.parse.
    update->callback([&args] { args.command = Command::kUpdate; });
}

void AddRead(CLI::App& app, CommandLine& args) {
    CLI::App* read =
        app.add_subcommand("read", "show the version texts of the adapter on each LINK");
    AddLinks(*read, args);
    read->add_flag("--json", args.json, kJsonHelp);
    read->callback([&args] { args.command = Command::kRead; });
}

void AddInspect(CLI::App& app, CommandLine& args) {
    CLI::App* inspect =
        app.add_subcommand("inspect", "show what a firmware file says about itself (no adapter)");
    inspect->add_flag("--json", args.json, "one JSON object on stdout");
    inspect->add_option("FILE", args.file, kFileHelp)->required();
    inspect->callback([&args] { args.command = Command::kInspect; });
}

void AddPorts(CLI::App& app, CommandLine& args) {
    CLI::App* ports = app.add_subcommand("ports", "list the serial ports, one per line");
    ports->add_flag("--json", args.json,
                    "one JSON object per port: name, device and what the system knows of it");
    ports->callback([&args] { args.command = Command::kPorts; });
}

// CLI11's messages may span lines; a usage error is reported on one.
std::string OneLine(std::string text) {
    // Trailing line ends are dropped rather than turned into spaces, so "bad\n" becomes "bad" and
    // "a\nb\n" becomes "a b".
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

// Two jobs on one adapter would fight over it; the second open would fail
// anyway, but only after the first had started.
std::string RepeatedLink(const std::vector<std::string>& links) {
    // Reports the first repeat found, so for a, b, a the message names a; links are compared as
    // exact text, so one device written two ways is not caught.
    for (size_t i = 0; i < links.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (links[i] == links[j]) {
                return "--link " + links[i] + " is given twice";
            }
        }
    }
    return std::string();
}

bool IsCommand(const ToolProfile& tool, const std::string& word) {
    // Only commands this tool has count, so a tool without read treats "read" as unknown.
    for (Command command : {Command::kUpdate, Command::kRead, Command::kInspect, Command::kPorts}) {
        if (HasCommand(tool, command) && word == CommandWord(command)) {
            return true;
        }
    }
    return false;
}

}  // namespace

ParseOutcome ParseCommandLine(const ToolProfile& tool, int argc, const char* const* argv,
                              CommandLine& args) {
    CLI::App app(tool.description, tool.name);
    // Exactly one subcommand must be given.
    app.require_subcommand(1);
    app.set_version_flag("--version", VersionText(tool), "show the version and build, and exit");
    // update is registered for every tool; the other commands depend on HasCommand.
    AddUpdate(app, args);
    if (HasCommand(tool, Command::kRead)) {
        AddRead(app, args);
    }
    if (HasCommand(tool, Command::kInspect)) {
        AddInspect(app, args);
    }
    if (HasCommand(tool, Command::kPorts)) {
        AddPorts(app, args);
    }

    ParseOutcome outcome;
    // Name a mistyped command plainly instead of CLI11's "subcommand required".
    if (argc > 1 && argv[1][0] != '-' && !IsCommand(tool, argv[1])) {
        outcome.exitCode = kExitUsage;
        outcome.error =
            std::string("unknown command '") + argv[1] + "' (" + CommandListText(tool) + ")";
        return outcome;
    }
    try {
        app.parse(argc, argv);
        // The duplicate check runs only after a clean parse; a repeat yields a usage error and
        // proceed stays false.
        outcome.error = RepeatedLink(args.links);
        outcome.proceed = outcome.error.empty();
        outcome.exitCode = outcome.proceed ? kExitSuccess : kExitUsage;
    } catch (const CLI::CallForVersion& e) {
        outcome.output = std::string(e.what()) + "\n";
        outcome.exitCode = kExitSuccess;
    } catch (const CLI::CallForHelp& e) {
        std::ostringstream help;
        std::ostringstream ignored;
        // app.exit writes the help into help and returns CLI11's exit code for a help request;
        // whatever it writes to its error stream is dropped.
        outcome.exitCode = app.exit(e, help, ignored);
        outcome.output = help.str();
    } catch (const CLI::CallForAllHelp& e) {
        std::ostringstream help;
        std::ostringstream ignored;
        outcome.exitCode = app.exit(e, help, ignored);
        outcome.output = help.str();
    } catch (const CLI::ParseError& e) {
        // Any other CLI11 error, such as a missing FILE, becomes a one-line usage error.
        outcome.exitCode = kExitUsage;
        outcome.error = OneLine(e.what());
    }
    return outcome;
}

}  // namespace zentrik::cli
