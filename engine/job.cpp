#include "engine/job.h"

#include <cstdio>

namespace zentrik {

void Job::TextWithNumber(const char* format, int number) const {
    char text[160];
    std::snprintf(text, sizeof text, format, number);
    Text(text);
}

}  // namespace zentrik
