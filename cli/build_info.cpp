#include "cli/build_info.h"

#include "cli/build_id.h"

namespace zentrik::cli {
namespace {

// The tools carry the version of their product line's window program.
const char kZentrikVersion[] = "4.0";
const char kKeloVersion[] = "3.0";

}  // namespace

std::string VersionText(Tool tool) {
    return std::string(ToolName(tool)) + " " +
           (tool == Tool::kKelo ? kKeloVersion : kZentrikVersion) + " (build " +
           ZENTRIK_BUILD_COMMIT + ", " + ZENTRIK_BUILD_PLATFORM + ", " + ZENTRIK_BUILD_COMPILER +
           ", " + ZENTRIK_BUILD_TYPE + ")";
}

}  // namespace zentrik::cli
