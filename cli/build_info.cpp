#include "cli/build_info.h"

#include "cli/build_id.h"

namespace zentrik::cli {

std::string VersionText(const ToolProfile& tool) {
    return std::string(tool.name) + " " + tool.version + " (build " + ZENTRIK_BUILD_COMMIT + ", " +
           ZENTRIK_BUILD_PLATFORM + ", " + ZENTRIK_BUILD_COMPILER + ", " + ZENTRIK_BUILD_TYPE + ")";
}

}  // namespace zentrik::cli
