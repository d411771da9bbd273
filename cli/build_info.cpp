#include "cli/build_info.h"

#include "cli/build_id.h"
#include "zentrik_version.h"

namespace zentrik::cli {

// Both tools carry the tree's version, as the packages and the .exe files do.
std::string VersionText(const ToolProfile& tool) {
    return std::string(tool.name) + " " + ZENTRIK_VERSION + " (build " + ZENTRIK_BUILD_COMMIT +
           ", " + ZENTRIK_BUILD_PLATFORM + ", " + ZENTRIK_BUILD_COMPILER + ", " +
           ZENTRIK_BUILD_TYPE + ")";
}

}  // namespace zentrik::cli
