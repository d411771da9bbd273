// Who is on the link and whether the update is allowed: product check,
// ELM327 banner limit, version gate, the version adjustment after a line
// download, and the two version readouts.
#pragma once

#include "engine/job.h"

namespace zentrik {

// The adapter names the product of kind and holds the file's product tag;
// sets job.adapterKind once the product matches.
bool IdentifyProduct(Job& job, DeviceKind kind);
// The banner's ELM327 version is not newer than the line allows for
// job.adapterKind (2.3; the older line's kind 4: 2.2).
bool CheckElmVersion(Job& job);
// The versions allow the update; a refusal has reported its message, if any.
bool VersionGate(Job& job, DeviceKind kind, int fileVersion);
// Tells the adapter which ELM327 version its banner is to show, by the
// line's rule for kind; true when the adapter confirmed. The download goes
// on either way.
bool AdjustElmVersion(Job& job, DeviceKind kind);
// Show the "VTVERS\r" ("device version:") and "VTI\r" ("Adapter version:")
// replies; true when shown. Nothing is sent for kinds outside 0 to 9.
bool DeviceVersionReadout(Job& job, DeviceKind kind);
bool AdapterVersionReadout(Job& job, DeviceKind kind);

}  // namespace zentrik
