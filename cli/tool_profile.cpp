/*
 * Defines the two tool profiles and works out, from a profile, which commands it offers and how to
 * list them for a mistyped command. Each profile is a function-local static, built once on its
 * first call and then handed out by reference.
 */
#include "cli/tool_profile.h"

#include "legacy/legacy_product_line.h"

namespace zentrik::cli {

const ToolProfile& ZentrikTool() {
    static const ToolProfile tool{"zentrik-fw",
                                  "Firmware updater for Zentrik and Kelo OBD-II adapters",
                                  MainProductLine(), true};
    return tool;
}

const ToolProfile& KeloTool() {
    static const ToolProfile tool{"kelo-fw", "Firmware updater for the Kelo adapters",
                                  LegacyProductLine(), false};
    return tool;
}

// update is always there. read follows the product line's Read job, and inspect and ports follow
// the profile's flag.
bool HasCommand(const ToolProfile& tool, Command command) {
    switch (command) {
        case Command::kUpdate:
            return true;
        case Command::kRead:
            return tool.product.readJob;
        case Command::kInspect:
        case Command::kPorts:
            return tool.fileAndPortCommands;
        case Command::kNone:
            break;
    }
    return false;
}

const char* CommandWord(Command command) {
    switch (command) {
        case Command::kUpdate:
            return "update";
        case Command::kRead:
            return "read";
        case Command::kInspect:
            return "inspect";
        case Command::kPorts:
            return "ports";
        case Command::kNone:
            break;
    }
    // kNone has no word, so it gives the empty text.
    return "";
}

std::string CommandListText(const ToolProfile& tool) {
    std::string words;
    int count = 0;
    // The words come in this fixed order, whichever of them the tool has.
    for (Command command : {Command::kUpdate, Command::kRead, Command::kInspect, Command::kPorts}) {
        if (HasCommand(tool, command)) {
            // count++ > 0 puts ", " before every word except the first.
            words += std::string(count++ > 0 ? ", " : "") + CommandWord(command);
        }
    }
    // A profile with update alone gives "the command is update"; one with update and read gives
    // "commands: update, read".
    return count == 1 ? "the command is " + words : "commands: " + words;
}

}  // namespace zentrik::cli
