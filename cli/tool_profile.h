// What sets zentrik-fw and kelo-fw apart, as data (as ui/zentrik/ and
// ui/kelo/ do for the windows): everything else is the same program.
#pragma once

#include <string>

#include "engine/product_line.h"

namespace zentrik::cli {

enum class Command { kNone, kUpdate, kRead, kInspect, kPorts };

struct ToolProfile {
    const char* name;         // the program's name, which begins its own messages
    const char* description;  // the first line of --help
    const ProductLine& product;
    // inspect and ports; update always, read where the product line has the Read job.
    bool fileAndPortCommands;
};

const ToolProfile& ZentrikTool();
const ToolProfile& KeloTool();

// Whether the tool has the command.
bool HasCommand(const ToolProfile& tool, Command command);
// Its command words in order ("update", "read", ...).
const char* CommandWord(Command command);
// How a mistyped command is answered: "the command is update" or
// "commands: update, read, inspect, ports".
std::string CommandListText(const ToolProfile& tool);

}  // namespace zentrik::cli
