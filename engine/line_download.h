// The line download's steps from "ATI\r" to "VTFL\r", with the few points
// where the older product line's program behaves differently.
#pragma once

#include "engine/job.h"

namespace zentrik {

struct LineDownloadOptions {
    bool readoutAfterBanner = true;  // version readout when the application firmware answers
    int elmCheckAttempts = 1;        // the ELM327 banner check is asked up to this often
    int emptyRecordLimitMs = 5000;   // reply limit and write time-out of the closing empty record
    bool adjustAndReadout = true;    // version adjustment and readout after the finish
};

// From "ATI\r" to the finish; job.file.fileKind must be set. >= 0 success;
// < 0 failure, already reported.
int RunLineDownload(Job& job, const LineDownloadOptions& options);

}  // namespace zentrik
