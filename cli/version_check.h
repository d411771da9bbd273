// --verify: whether the adapter runs the firmware file's version after the
// update, both version numbers read by the same rule; for a file that names
// no version (some 11xx files), whether the adapter names the file's model.
#pragma once

#include <string>

#include "engine/adapter_version.h"
#include "engine/firmware_facts.h"

namespace zentrik::cli {

struct VersionVerdict {
    bool verified = false;
    std::string line;  // for the person: "Verified: ..." or "**Failed** Verification: ..."
};

VersionVerdict JudgeVersion(const AdapterVersion& adapter, const FirmwareFacts& file);

}  // namespace zentrik::cli
