// The update and read-versions jobs, one skeleton for every product line:
// where the lines differ, the job reads the line's data (job.line).
#pragma once

#include "engine/job.h"
#include "engine/job_outcome.h"

namespace zentrik {

// Reads the firmware file, switches the adapter's echo on, finds the file's
// format and runs its download.
UpdateOutcome RunUpdateJob(Job& job, const char* firmwarePath);

// Shows the adapter's two version texts; how many it showed.
int RunReadJob(Job& job);

}  // namespace zentrik
