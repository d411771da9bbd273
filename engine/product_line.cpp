/*
 * Builds the main product line's fixed settings once and answers lookups in them: model codes by
 * exact text, accepted line-file kinds, the ELM327 version limit per kind and the adjustment rule
 * per kind. Each lookup walks its table to an end marker, "" for model codes and kKindNone for
 * kinds and adjustment rows.
 */
#include "engine/product_line.h"

#include <cstring>

#include "engine/exchange_limits.h"

namespace zentrik {
namespace {

// A code's position here is the DeviceKind value FindModelCode returns, so the entries follow the
// enum's order; the empty string ends the search.
const char* const kModelCodes[] = {"Kelo03",  "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01",
                                   "BXQ3322", "BXQ3422", "BXQ1103", "BXQ1101", ""};

// clang-format off
// Fields: query, letter, version characters, longer refused; only version,
// its text; keep from, other text; command, confirmation.
const ElmAdjustRule kKeloProAdjust =
    {"VTI\r", 'v', 3, false, -1, nullptr, 22, "2.2", "VTVADJ v", "ELM327"};
const ElmAdjustRule kKeloBasicAdjust =
    {"VTI\r", 'v', 3, false, -1, nullptr, 21, "2.1", "VTVADJ v", "ELM327"};
// Unlike the Kelo rules, this one asks with "VTVERS\r", reads after 'V', and maps n == 21 to "2.3"
// and every other n to "2.2", never keeping the text read.
const ElmAdjustRule kZentrikAdjust =
    {"VTVERS\r", 'V', 3, false, 21, "2.3", -1, "2.2", "VT ZEZ_ATI ELM327 v", "OK"};
// clang-format on

const AdjustRow kAdjustRows[] = {
    {kKindKelo03, &kKeloProAdjust},   {kKindBxq3313, &kZentrikAdjust},
    {kKindBxq3311, &kZentrikAdjust},  {kKindBxq3312, &kZentrikAdjust},
    {kKindKelo01, &kKeloBasicAdjust}, {kKindNone, nullptr},
};

ProductLine MakeMainLine() {
    ProductLine product{};
    product.modelCodes = kModelCodes;
    product.triesEveryFormat = true;
    product.anyLineEnd = true;
    product.parsersCountRecords = true;
    // Null lets every kind of modelCodes through AcceptsLineFileKind.
    product.lineFileKinds = nullptr;
    product.acceptsDashedMc = true;
    product.elmVersionLimit = 23;
    // No kind is held to strictElmLimit, so ElmVersionLimit gives 23 for every kind.
    product.strictElmKind = kKindNone;
    product.strictElmLimit = 23;
    product.elmCheckAttempts = 1;
    product.emptyRecordLimitMs = kSlowReplyLimitMs;
    product.versionReadouts = true;
    product.adjustment = ElmAdjustment::kAfterIdentifiedDownload;
    product.adjustRows = kAdjustRows;
    product.readJob = true;
    return product;
}

}  // namespace

const ProductLine& MainProductLine() {
    // Built on the first call and shared by reference afterwards.
    static const ProductLine product = MakeMainLine();
    return product;
}

DeviceKind FindModelCode(const ProductLine& product, const char* text) {
    if (text == nullptr) {
        return kKindNone;
    }
    for (int i = 0; product.modelCodes[i][0] != '\0'; ++i) {
        if (std::strcmp(product.modelCodes[i], text) == 0) {
            return static_cast<DeviceKind>(i);
        }
    }
    return kKindNone;
}

bool AcceptsLineFileKind(const ProductLine& product, DeviceKind kind) {
    if (product.lineFileKinds == nullptr) {
        return true;
    }
    for (const DeviceKind* k = product.lineFileKinds; *k != kKindNone; ++k) {
        if (*k == kind) {
            return true;
        }
    }
    return false;
}

int ElmVersionLimit(const ProductLine& product, DeviceKind kind) {
    return product.strictElmKind != kKindNone && kind == product.strictElmKind
               ? product.strictElmLimit
               : product.elmVersionLimit;
}

const ElmAdjustRule* FindAdjustRule(const ProductLine& product, DeviceKind kind) {
    for (const AdjustRow* row = product.adjustRows; row->kind != kKindNone; ++row) {
        if (row->kind == kind) {
            return row->rule;
        }
    }
    return nullptr;
}

}  // namespace zentrik
