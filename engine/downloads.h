// The three download procedures. Each identifies the adapter, applies the
// model and version rules, sends the records and reports its own failure
// texts. True: the job reports "File download finished!\r\n".
#pragma once

#include "engine/job.h"

namespace zentrik {

bool LineDownload(Job& job);
bool BlockDownload(Job& job);
bool Download11xx(Job& job);

}  // namespace zentrik
