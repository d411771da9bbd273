#include "engine/product_line.h"

#include <cstring>

#include "engine/exchange_limits.h"

namespace zentrik {
namespace {

const char* const kModelCodes[] = {"Kelo03",  "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01",
                                   "BXQ3322", "BXQ3422", "BXQ1103", "BXQ1101", ""};

// clang-format off
// Fields: query, letter, version characters, longer refused; only version,
// its text; keep from, other text; command, confirmation.
const ElmAdjustRule kKeloProAdjust =
    {"VTI\r", 'v', 3, false, -1, nullptr, 22, "2.2", "VTVADJ v", "ELM327"};
const ElmAdjustRule kKeloBasicAdjust =
    {"VTI\r", 'v', 3, false, -1, nullptr, 21, "2.1", "VTVADJ v", "ELM327"};
const ElmAdjustRule kZentrikAdjust =
    {"VTVERS\r", 'V', 3, false, 21, "2.3", -1, "2.2", "VT ZEZ_ATI ELM327 v", "OK"};
// clang-format on

const AdjustRow kAdjustRows[] = {
    {kKindKelo03, &kKeloProAdjust},   {kKindBxq3313, &kZentrikAdjust},
    {kKindBxq3311, &kZentrikAdjust},  {kKindBxq3312, &kZentrikAdjust},
    {kKindKelo01, &kKeloBasicAdjust}, {kKindNone, nullptr},
};

ProductLine MakeMainLine() {
    ProductLine line{};
    line.modelCodes = kModelCodes;
    line.triesEveryFormat = true;
    line.anyLineEnd = true;
    line.parsersCountRecords = true;
    line.lineFileKinds = nullptr;
    line.acceptsDashedMc = true;
    line.elmVersionLimit = 23;
    line.strictElmKind = kKindNone;
    line.strictElmLimit = 23;
    line.elmCheckAttempts = 1;
    line.emptyRecordLimitMs = kSlowReplyLimitMs;
    line.versionReadouts = true;
    line.adjustment = ElmAdjustment::kAfterIdentifiedDownload;
    line.adjustRows = kAdjustRows;
    line.readJob = true;
    return line;
}

}  // namespace

const ProductLine& MainProductLine() {
    static const ProductLine line = MakeMainLine();
    return line;
}

DeviceKind FindModelCode(const ProductLine& line, const char* text) {
    if (text == nullptr) {
        return kKindNone;
    }
    for (int i = 0; line.modelCodes[i][0] != '\0'; ++i) {
        if (std::strcmp(line.modelCodes[i], text) == 0) {
            return static_cast<DeviceKind>(i);
        }
    }
    return kKindNone;
}

bool AcceptsLineFileKind(const ProductLine& line, DeviceKind kind) {
    if (line.lineFileKinds == nullptr) {
        return true;
    }
    for (const DeviceKind* k = line.lineFileKinds; *k != kKindNone; ++k) {
        if (*k == kind) {
            return true;
        }
    }
    return false;
}

int ElmVersionLimit(const ProductLine& line, DeviceKind kind) {
    return line.strictElmKind != kKindNone && kind == line.strictElmKind ? line.strictElmLimit
                                                                         : line.elmVersionLimit;
}

const ElmAdjustRule* FindAdjustRule(const ProductLine& line, DeviceKind kind) {
    for (const AdjustRow* row = line.adjustRows; row->kind != kKindNone; ++row) {
        if (row->kind == kind) {
            return row->rule;
        }
    }
    return nullptr;
}

}  // namespace zentrik
