// The three download procedures. Each identifies the adapter, applies the
// model and version rules, sends the records and reports its own failure
// texts. >= 0 success (BlockDownload: > 0); < 0 failure, already reported.
#pragma once

#include "engine/job.h"

namespace zentrik {

int LineDownload(Job& job);
int BlockDownload(Job& job);
int Download11xx(Job& job);

}  // namespace zentrik
