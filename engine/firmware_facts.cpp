/*
 * Turns a firmware file into the facts that the update, `inspect` and the post-update check use.
 * ReadFirmwareFacts reads the whole file into a buffer that is freed on return. FirmwareFactsOf
 * lets the product line's parsers pick a family. FactsOfParsedFile then works out the model kind
 * and version from what that parser filled in. The family decides both the model lookup and where
 * the version comes from, so a file that no format accepts keeps kind kKindNone and hasVersion
 * false.
 */
#include "engine/firmware_facts.h"

#include "comm/runtime.h"
#include "engine/device_table.h"
#include "engine/firmware_buffer.h"
#include "engine/firmware_parsers.h"
#include "engine/model_name_version.h"
#include "engine/version_number.h"

namespace zentrik {

DeviceKind FileModelKind(const FirmwareFile& file, FirmwareFamily family,
                         const ProductLine& product) {
    switch (family) {
        case kFamilyLine:
            // Line-format files are looked up by their model text in the product line's own model
            // table.
            return FindModelCode(product, file.fileModelName);
        case kFamily33x:
        case kFamily11xx:
            return FileKindFromModelName(file.fileModelName, family);
        case kFamilyNone:
            break;
    }
    // Reached for kFamilyNone and for any value outside the enum.
    return kKindNone;
}

const char* FamilyName(FirmwareFamily family) {
    switch (family) {
        case kFamily33x:
            return "33x block download";
        case kFamilyLine:
            return "line download";
        case kFamily11xx:
            return "11xx download";
        case kFamilyNone:
            break;
    }
    return "none";
}

FirmwareFacts FactsOfParsedFile(const FirmwareFile& file, FirmwareFamily family,
                                const ProductLine& product) {
    FirmwareFacts facts;
    facts.family = family;
    // The parsed file is kept whole so callers can still show its texts and sums.
    facts.file = file;
    facts.kind = FileModelKind(file, family, product);
    if (family == kFamilyLine) {
        // Lines whose parser counts records read the version as they parse.
        if (product.parsersCountRecords) {
            facts.hasVersion = true;
            facts.version = file.fileVersion;
        } else {
            // The version text is read by the rule of the kind found above, so facts.kind must be
            // set before this call.
            facts.hasVersion = LineFileVersion(file.fileVersionName, facts.kind, facts.version);
        }
    } else if (family != kFamilyNone) {
        // 33x files name their version in their model text; 11xx files may.
        facts.hasVersion = ModelNameVersion(file.fileModelName, facts.kind, facts.version);
    }
    return facts;
}

FirmwareFacts FirmwareFactsOf(const uint8_t* firmware, int firmwareSize,
                              const ProductLine& product) {
    FirmwareFile file;
    const FirmwareFamily family = ParseFirmwareFile(firmware, firmwareSize, file, product);
    return FactsOfParsedFile(file, family, product);
}

FirmwareFacts ReadFirmwareFacts(const char* path, const ProductLine& product) {
    FirmwareBuffer buffer;
    const int size = ReadWholeFile(path, buffer.data, kLargestFirmwareSize);
    // Files shorter than 138 bytes get default facts (family kFamilyNone) without any parser
    // running.
    if (size < kMinimumFirmwareSize) {
        return FirmwareFacts();
    }
    return FirmwareFactsOf(buffer.data, size, product);
}

}  // namespace zentrik
