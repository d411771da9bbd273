#include "legacy/legacy_product_line.h"

namespace zentrik {
namespace {

const char* const kModelCodes[] = {"Kelo03", "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01", ""};

// Only the two Kelo adapters are updated; files for the others are refused.
const DeviceKind kUpdatedKinds[] = {kKindKelo03, kKindKelo01, kKindNone};

// The adjustment always sends "VTVADJ v", and sends nothing when the
// version after the letter is longer than four characters.
// clang-format off
// Fields: query, letter, version characters, longer refused; only version,
// its text; keep from, other text; command, confirmation.
const ElmAdjustRule kKeloProAdjust =
    {"VTI\r", 'v', 4, true, -1, nullptr, 22, "2.2", "VTVADJ v", "ELM327"};
const ElmAdjustRule kKeloBasicAdjust =
    {"VTI\r", 'v', 4, true, -1, nullptr, 21, "2.1", "VTVADJ v", "ELM327"};
const ElmAdjustRule kZentrikAdjust =
    {"VTVERS\r", 'V', 4, true, -1, nullptr, 22, "2.2", "VTVADJ v", "ELM327"};
// clang-format on

const AdjustRow kAdjustRows[] = {
    {kKindKelo03, &kKeloProAdjust},
    {kKindBxq3313, &kZentrikAdjust},
    {kKindBxq3311, &kZentrikAdjust},
    {kKindBxq3312, &kZentrikAdjust},
    {kKindKelo01, &kKeloBasicAdjust},
    {kKindBxq3322, &kZentrikAdjust},
    {kKindNone, nullptr},
};

// The main line with the older line's differences.
ProductLine MakeLegacyLine() {
    ProductLine product = MainProductLine();
    product.modelCodes = kModelCodes;
    product.triesEveryFormat = false;
    product.anyLineEnd = false;
    product.parsersCountRecords = false;
    product.lineFileKinds = kUpdatedKinds;
    product.acceptsDashedMc = false;
    // The basic adapter is held to ELM327 2.2, and the banner is read up to
    // four times before it is refused.
    product.strictElmKind = kKindKelo01;
    product.strictElmLimit = 22;
    product.elmCheckAttempts = 4;
    product.emptyRecordLimitMs = 500;
    product.versionReadouts = false;
    product.adjustment = ElmAdjustment::kAfterEveryFinishedJob;
    product.adjustRows = kAdjustRows;
    product.readJob = false;
    return product;
}

}  // namespace

const ProductLine& LegacyProductLine() {
    static const ProductLine product = MakeLegacyLine();
    return product;
}

}  // namespace zentrik
