// Adapter models as data: the identification and version rules read these
// tables instead of branching per model.
#pragma once

namespace zentrik {

// Small integer naming one adapter model; 255 is a boot loader that does not
// name its model.
enum DeviceKind : int {
    kKindKelo03 = 0,
    kKindBxq3313 = 1,
    kKindBxq3311 = 2,
    kKindBxq3312 = 3,
    kKindKelo01 = 4,
    kKindBxq3322 = 5,
    kKindBxq3422 = 6,
    kKindBxq1103 = 7,
    kKindBxq1101 = 8,
    kKindBxq3425 = 9,
    kKindBootLoader = 255,
};

// What differs between the main product line and the older one.
struct ProductLine {
    const char* const* modelCodes;  // ordered, ended by ""
    bool acceptsDashedMc;           // "Zentrik-MC" names kind 1
};

const ProductLine& MainProductLine();
const ProductLine& LegacyProductLine();

// Index of text in the line's modelCodes (exact, case-sensitive), or -1.
int FindModelCode(const ProductLine& line, const char* text);

}  // namespace zentrik
