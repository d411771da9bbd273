// Adapter models as data: the identification, version and download rules
// read these tables instead of branching per model.
#pragma once

#include "engine/firmware_file.h"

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
    // Newest ELM327 version (digits without '.') that an ELM-type adapter of
    // kind 0 to 4 may report, indexed by that kind.
    int elmVersionLimits[5];
};

const ProductLine& MainProductLine();
const ProductLine& LegacyProductLine();

// Index of text in the line's modelCodes (exact, case-sensitive), or -1.
int FindModelCode(const ProductLine& line, const char* text);

// The ELM327 version limit for an adapter of this kind on this line; kinds
// outside 0 to 4 get the limit of kind 0.
int ElmVersionLimit(const ProductLine& line, int kind);

// A text that a reply begins with, and what to step over before the version.
struct ReplyHead {
    const char* head;    // null ends a list
    const char* prefix;  // null: the head alone
    bool dashedMc;       // only on lines that accept "Zentrik-MC"
};

// How the version adjustment after a line download picks the ELM327 version
// (n = the version read, digits without '.'): n == onlyVersion gives onlyText;
// n >= keepFrom keeps the text read; anything else gives otherText.
struct ElmAdjustRule {
    const char* query;  // asked for the version
    char letter;        // the version follows the first of these in the reply
    int onlyVersion;    // -1: no such case
    const char* onlyText;
    int keepFrom;  // -1: never kept
    const char* otherText;
    const char* command;       // followed by the version text and "\r"
    const char* confirmation;  // the reply must contain this
};

// How an ELM-type adapter (kinds 0 to 4, line download) names itself and
// which updates its firmware allows.
struct ElmModel {
    ReplyHead productTexts[4];     // how the "VTI\r" reply begins
    const char* versionQuery;      // asked by the version gate
    ReplyHead versionHeads[4];     // how its reply begins; prefix = before the digits
    const char* tooOldHead;        // reply of units too old to update here
    int threshold;                 // first version of the newer generation
    const char* upgradeFirstText;  // adapter below the threshold, file above it
    // Set for products that cannot be updated below the threshold or with an
    // unknown reply; reported instead of upgradeFirstText.
    const char* noUpgradeText;
    ElmAdjustRule adjust;
};

struct DeviceModel {
    int kind;
    const char* modelCode;  // entry in the main line's modelCodes; null: none
    FirmwareFamily family;  // which download procedure serves it
    char xDigit;            // a version ending in 'X' reads it as this digit
    const ElmModel* elm;    // ELM-type adapters only
    // 33x and 11xx adapters:
    const char* versionReplyHead;  // how the "VTVERS\r" reply begins
    const char* fileNameHead;      // how the file's model name begins
    const char* downloadRequest;   // 33x: starts its download mode
};

// The model of a kind 0 to 9, or null.
const DeviceModel* FindDeviceModel(int kind);

// The digit that a final 'X' in a version of this kind stands for.
char VersionXDigit(int kind);

// The adapter's kind from its "VTVERS\r" reply (echo already stepped over),
// among the models of family (33x or 11xx), tested in table order;
// kKindBootLoader when the reply begins "?"; -1 when nothing matches.
int AdapterKindFromVersionReply(const char* reply, FirmwareFamily family);

// The file's kind from its model name, among the models of family (33x:
// "Zentrik FS BT", "Zentrik FS v", "Zentrik MS BT"; 11xx: table order); -1.
int FileKindFromModelName(const char* modelName, FirmwareFamily family);

}  // namespace zentrik
