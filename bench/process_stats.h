// What this process holds right now: resident memory and open descriptors
// (handles on Windows), for the soak's "they stay flat".
#pragma once

namespace zentrik::bench {

long ResidentKiB();
int OpenHandles();
// What OpenHandles counts, for the report.
const char* HandleNoun();

}  // namespace zentrik::bench
