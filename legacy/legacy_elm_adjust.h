// The older line's version adjustment after a download: always "VTVADJ v".
#pragma once

#include "engine/job.h"

namespace zentrik {

// 1 confirmed; -1 kind not adjustable; -2 no version letter; -3 the version
// text is too long to send; -4 not confirmed.
int LegacyAdjustElmVersion(Job& job, int kind);

}  // namespace zentrik
