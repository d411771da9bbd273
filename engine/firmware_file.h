// What a firmware file says about itself, as the format parsers find it.
#pragma once

#include <cstdint>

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
    uint8_t fileKind = 0;    // DeviceKind the file is meant for
    uint8_t fileFamily = 0;  // FirmwareFamily of the accepting parser
    int recordCount = 0;
    int fileVersion = 0;
    uint32_t storedSum = 0;    // whole-file sum as the info record states it
    uint32_t computedSum = 0;  // whole-file sum over the records
};

}  // namespace zentrik
