// What a firmware file says about itself, worked out in one place for the
// update job, `inspect` and the check after an update.
#pragma once

#include <cstdint>

#include "engine/device_kind.h"
#include "engine/firmware_file.h"
#include "engine/product_line.h"

namespace zentrik {

struct FirmwareFacts {
    FirmwareFamily family = kFamilyNone;  // kFamilyNone: no format of the line takes it
    DeviceKind kind = kKindNone;          // the model it is for; kKindNone if none is named
    bool hasVersion = false;              // line and 33x files name one; 11xx files may
    int version = 0;                      // by the versionNumber rule
    FirmwareFile file;                    // product tag, model and version texts, records, sums
};

// The model a parsed file is for, as the update checks it: a line-format
// file by its model code in the line's table, the others by the head of
// their model name.
DeviceKind FileModelKind(const FirmwareFile& file, FirmwareFamily family,
                         const ProductLine& product);

// The facts of a file the formats have been tried on (family: the one that
// accepted it, or kFamilyNone).
FirmwareFacts FactsOfParsedFile(const FirmwareFile& file, FirmwareFamily family,
                                const ProductLine& product);

// Tries the line's formats on the file in memory (ParseFirmwareFile).
FirmwareFacts FirmwareFactsOf(const uint8_t* firmware, int firmwareSize,
                              const ProductLine& product);

// "33x block download", "line download", "11xx download" or "none".
const char* FamilyName(FirmwareFamily family);

// Reads the file first; one that cannot be read or is shorter than any
// firmware gives family kFamilyNone, as one no format takes.
FirmwareFacts ReadFirmwareFacts(const char* path, const ProductLine& product);

}  // namespace zentrik
