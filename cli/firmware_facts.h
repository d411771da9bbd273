// What a firmware file says about the adapter it is for, read before any
// link is opened, the way the update job will read it: for --verify (the
// version the adapter must run afterwards) and for the results file (which
// model's version query to ask).
#pragma once

#include <string>

#include "engine/device_kind.h"
#include "engine/firmware_file.h"
#include "engine/product_line.h"

namespace zentrik::cli {

struct FirmwareFacts {
    FirmwareFamily family = kFamilyNone;  // kFamilyNone: no format of the line takes it
    DeviceKind kind = kKindNone;          // the model it is for; kKindNone if not named
    // Only line-format files name a version; its number by the versionNumber rule.
    bool hasVersion = false;
    int version = 0;
    std::string versionName;
};

// An unreadable file gives family kFamilyNone, as one no format takes.
FirmwareFacts ReadFirmwareFacts(const std::string& path, const ProductLine& line);

// "33x block download", "line download", "11xx download" or "none".
const char* FamilyName(FirmwareFamily family);

}  // namespace zentrik::cli
