/*
 * Reads a firmware file whole, parses it with the product line's formats and condenses the result
 * into FirmwareFacts; FamilyName gives a family's printable name. Only a line-format file goes on
 * to a model code and a version. Other families take their kind from the model name, and a file
 * shorter than kMinimumFirmwareSize returns the default facts.
 */
#include "cli/firmware_facts.h"

#include <cstring>

#include "comm/runtime.h"
#include "engine/device_table.h"
#include "engine/firmware_buffer.h"
#include "engine/firmware_parsers.h"
#include "engine/identification.h"

namespace zentrik::cli {

FirmwareFacts ReadFirmwareFacts(const std::string& path, const ProductLine& line) {
    FirmwareFacts facts;
    FirmwareBuffer buffer;
    const int size = ReadWholeFile(path.c_str(), buffer.data);
    // A negative size from a failed read is also below the minimum, so unreadable and too-short
    // files both leave family at kFamilyNone.
    if (size < kMinimumFirmwareSize) {
        return facts;
    }
    FirmwareFile file;
    facts.family = ParseFirmwareFile(buffer.data, size, file, line);
    if (facts.family != kFamilyLine) {
        facts.kind = facts.family == kFamilyNone
                         ? kKindNone
                         : FileKindFromModelName(file.fileModelName, facts.family);
        return facts;
    }
    facts.kind = FindModelCode(line, file.fileModelName);
    facts.versionName = file.fileVersionName;
    // Lines whose parser does not read the version read it from the text
    // after the first 'V', with the 'X' digit of the file's kind.
    const char* v = std::strchr(file.fileVersionName, 'V');
    // hasVersion depends only on a 'V' in the version name, even on lines whose parsers supply the
    // number themselves.
    facts.hasVersion = v != nullptr;
    if (facts.hasVersion) {
        // The line's parsersCountRecords flag picks the source. When it is set, the parsed
        // fileVersion is used; otherwise the text after the 'V' is converted with the X digit of
        // the kind found just above, so kind must be set first.
        facts.version = line.parsersCountRecords ? file.fileVersion
                                                 : VersionNumber(v + 1, VersionXDigit(facts.kind));
    }
    return facts;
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

}  // namespace zentrik::cli
