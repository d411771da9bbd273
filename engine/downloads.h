// The three download procedures. Each identifies the adapter, applies the
// model and version rules, sends the records and reports its own failure
// texts. True: the job reports "File download finished!\r\n".
#pragma once

#include <cstdint>

#include "engine/job.h"

namespace zentrik {

bool LineDownload(Job& job);
bool BlockDownload(Job& job);
bool Download11xx(Job& job);

// The records a line download walks through in a file: every line to the
// end, those after the information record included. It sends them in pairs,
// so of an odd count the last is never sent.
int LineDownloadRecords(const uint8_t* firmware, int firmwareSize);

}  // namespace zentrik
