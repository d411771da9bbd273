// Adapter models as data: the identification, version and download rules
// read these tables instead of branching per model.
#pragma once

#include "engine/device_kind.h"
#include "engine/firmware_file.h"

namespace zentrik {

// A text that a reply begins with, and what to step over before the version.
struct ReplyHead {
    const char* head;    // null ends a list
    const char* prefix;  // null: the head alone
    bool dashedMc;       // only on lines that accept "Zentrik-MC"
};

// How an ELM-type adapter (line download) names itself and which updates
// its firmware allows.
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
};

// A 33x adapter that takes its blocks at a higher line speed.
struct FastLink {
    const char* request;       // asks the adapter to switch
    int rate;                  // the speed it switches to
    const char* announcement;  // its first line at the new speed holds this
    const char* switchedText;  // reported once the link runs at the new speed
};

struct DeviceModel {
    DeviceKind kind;
    FirmwareFamily family;  // which download procedure serves it
    char xDigit;            // a version ending in 'X' reads it as this digit
    const ElmModel* elm;    // ELM-type adapters only
    // 33x and 11xx adapters:
    const char* versionReplyHead;  // how the "VTVERS\r" reply begins
    const char* fileNameHead;      // how the file's model name begins
    // 33x adapters:
    const char* downloadRequest;  // starts its download mode
    const char* refusedInfoText;  // a "VTI\r" reply holding this names firmware not updated here
    const FastLink* fastLink;     // null: the blocks go at the link's speed
};

// The model check of the 33x and 11xx families.
struct FamilyModels {
    FirmwareFamily family;
    DeviceKind fileNameOrder[3];  // the order a file's model name is tested in; kKindNone fills
    DeviceKind parsedKind;        // the kind the family's parser gives a file before the check
};

// The model of a kind 0 to 9, or null.
const DeviceModel* FindDeviceModel(DeviceKind kind);

// The digit that a final 'X' in a version of this kind stands for.
char VersionXDigit(DeviceKind kind);

// The adapter's kind from its "VTVERS\r" reply (echo already stepped over),
// among the models of family (33x or 11xx), tested in table order;
// kKindBootLoader when the reply begins "?"; kKindNone when nothing matches.
DeviceKind AdapterKindFromVersionReply(const char* reply, FirmwareFamily family);

// The file's kind from its model name, among the models of family, in the
// family's file-name order; kKindNone.
DeviceKind FileKindFromModelName(const char* modelName, FirmwareFamily family);

// The kind a family's parser gives a file before the model check refines
// it; kKindNone when it gives none.
DeviceKind ParsedFileKind(FirmwareFamily family);

}  // namespace zentrik
