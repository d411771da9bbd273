// Version texts as numbers: the rule every version comparison uses, and the
// version a line-format file names.
#pragma once

#include "engine/device_kind.h"

namespace zentrik {

// The versionNumber rule: '.' and '>' removed, a final 'X' becomes xDigit
// ('\0': stays), then the leading decimal digits (0 when there are none).
int VersionNumber(const char* text, char xDigit);

// A line-format file's version: the versionNumber of its version name after
// the first 'V', a final 'X' read as kind's digit. False when there is no 'V'.
bool LineFileVersion(const char* versionName, DeviceKind kind, int& version);

}  // namespace zentrik
