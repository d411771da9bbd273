#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/firmware_parsers.h"
#include "fuzz/parser_invariants.h"
#include "legacy/legacy_product_line.h"

// Both forms of the line format on the same input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zentrik::FirmwareFile file;
    int result = zentrik::LineFormatParser(data, static_cast<int>(size), file);
    zentrik::CheckParse(result, zentrik::kLineInfoTexts, file, zentrik::kFamilyLine);

    zentrik::FirmwareFile legacy;
    int legacyResult = zentrik::LineFormatParser(data, static_cast<int>(size), legacy,
                                                 zentrik::LegacyProductLine());
    zentrik::CheckParse(legacyResult, zentrik::kLineInfoTexts, legacy, zentrik::kFamilyNone);
    // CR LF only is the stricter rule: whatever it takes, the main form takes
    // too, unless the version name has no 'V'.
    zentrik::Require(legacyResult != 1 || result == 1 ||
                     std::strchr(file.fileVersionName, 'V') == nullptr);
    return 0;
}
