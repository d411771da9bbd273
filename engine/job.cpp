/*
 * Implements the job's reporting helpers, its record progress that never moves back, and a stop
 * flag that stays set.
 */
#include "engine/job.h"

#include <algorithm>
#include <cstdio>

namespace zentrik {

void Job::TextWithNumber(const char* format, int number) const {
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    Text(text);
}

void Job::RecordProgress(int k) {
    constexpr double kLastRecordPercent = 95.0;
    // With progressStep 0.9 (100 records), record 50 gives 50; the value never passes 95 and never
    // drops below an earlier one.
    const double percent = std::min(5.0 + k * progressStep, kLastRecordPercent);
    recordProgress_ = std::max(recordProgress_, static_cast<int>(percent));
    Progress(recordProgress_);
}

bool Job::StopRequested() {
    if (stop_ != nullptr && stop_->StopRequested()) {
        // Once set, stopped_ stays true even if the source no longer requests a stop.
        stopped_ = true;
    }
    return stopped_;
}

}  // namespace zentrik
