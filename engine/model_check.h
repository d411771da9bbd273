// The model check of the 33x and 11xx downloads: the adapter names its model
// in its "VTVERS\r" reply (or answers "?" from its boot loader), and the file
// must be meant for that model.
#pragma once

#include "engine/job.h"

namespace zentrik {

// 0 the file fits; -1 no reply; -2 the adapter's reply names no model of the
// family; -3 the file names none; -4 the two differ. Sets adapterKind,
// knownModel and fileKind, and reports the failure texts.
int CheckAdapterModel(Job& job, FirmwareFamily family);

}  // namespace zentrik
