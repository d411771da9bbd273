// What a firmware file says about itself, as the format parsers find it.
#pragma once

#include <cstdint>

#include "engine/device_kind.h"

namespace zentrik {

enum FirmwareFamily : uint8_t {
    kFamilyNone = 0,
    kFamily33x = 1,   // block download
    kFamilyLine = 2,  // line download to the ELM-type boot loader
    kFamily11xx = 3,
};

struct FirmwareFile {
    char fileProductTag[128] = {};
    char fileModelName[128] = {};
    char fileVersionName[128] = {};
    DeviceKind fileKind = kKindKelo03;        // the model the file is meant for
    FirmwareFamily fileFamily = kFamilyNone;  // set by the parser that accepted the file
    int recordCount = 0;
    int fileVersion = 0;
    uint32_t storedSum = 0;    // whole-file sum as the info record states it
    uint32_t computedSum = 0;  // whole-file sum over the records
};

}  // namespace zentrik
