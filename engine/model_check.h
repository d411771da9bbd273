// The model check of the 33x and 11xx downloads: the adapter names its model
// in its "VTVERS\r" reply (or answers "?" from its boot loader), and the file
// must be meant for that model.
#pragma once

#include "engine/job.h"

namespace zentrik {

// True when the file fits the adapter. Sets adapterKind, knownModel and
// fileKind, and reports the failure texts.
bool CheckAdapterModel(Job& job, FirmwareFamily family);

}  // namespace zentrik
