/*
 * Defines int-returning forms of the identification and readout functions that ignore their
 * arguments and return fixed numbers.
 */
#include "engine/identification.h"

// Placeholder until identification lands.
namespace zentrik {
int IdentifyProduct(Job&, int) { return -1; }
int CheckElmVersion(Job&) { return -5; }
int VersionGate(Job&, int, int) { return -1; }
int AdjustElmVersion(Job&, int) { return -1; }
int DeviceVersionReadout(Job&, int) { return -1; }
int AdapterVersionReadout(Job&, int) { return -1; }
int VersionNumber(const char*, char) { return 0; }
}  // namespace zentrik
