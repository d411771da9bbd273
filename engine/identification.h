// Who is on the link and whether the update is allowed: product check,
// ELM327 banner limit, version gate, the version adjustment after a line
// download, and the two version readouts.
#pragma once

#include "engine/job.h"

namespace zentrik {

// 0 match; -1 no match.
int IdentifyProduct(Job& job, int kind);
// 0 allowed; -5 the banner's ELM327 version is newer than the line allows
// for job.adapterKind (2.3; the older line's kind 4: 2.2).
int CheckElmVersion(Job& job);
// >= 0 allowed (2 or 3); -1 refused (message already reported, if any).
int VersionGate(Job& job, int kind, int fileVersion);
// 1 confirmed; -1 kind out of range; -2 no version letter; -4 not confirmed.
int AdjustElmVersion(Job& job, int kind);
// 1 reported; -1 kind outside 0..9 or no reply; -2 no 'V' in the reply.
int DeviceVersionReadout(Job& job, int kind);
// 1 reported; -1 kind outside 0..9 or no reply; -2 no 'v' in the reply.
int AdapterVersionReadout(Job& job, int kind);

// The versionNumber rule: '.' and '>' removed, a final 'X' becomes xDigit
// ('\0': stays), then the leading decimal digits (0 when there are none).
int VersionNumber(const char* text, char xDigit);

}  // namespace zentrik
