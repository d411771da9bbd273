// The versions that 33x and 11xx firmware carry in their model texts: a
// file names its version after its model ("Zentrik FS v3.0.12", "Zentrik FS
// BT 3.0.12", "BXQ1103 V1.0.2"), an adapter after its "VTVERS\r" reply head
// ("BXQ3322 V1.0.3"). Both read by the versionNumber rule, so a check after
// an update compares like with like.
#pragma once

#include "engine/device_kind.h"

namespace zentrik {

// The version a 33x or 11xx file of kind names after the kind's file-name
// head: blanks and '_' skipped, then one 'v' or 'V', then the version. False
// when no digit follows (an 11xx file may name its model alone) or kind is
// not of those families.
bool ModelNameVersion(const char* modelName, DeviceKind kind, int& version);

// The same for an adapter's "VTVERS\r" reply (echo stepped over) that
// begins with kind's reply head: the version after the first 'V' or 'v'
// that follows the head. False when the reply is of another model or names
// no version.
bool ReplyModelVersion(const char* reply, DeviceKind kind, int& version);

}  // namespace zentrik
