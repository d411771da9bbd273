#include "engine/job.h"

#include <cstdio>

#include "engine/update_engine.h"

namespace zentrik {

void Job::TextWithNumber(const char* format, int number) const {
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    Text(text);
}

bool Job::StopRequested() {
    if (engine_ != nullptr && engine_->StopRequested()) {
        stopped_ = true;
    }
    return stopped_;
}

}  // namespace zentrik
