/*
 * POSIX pieces for the traffic log: '/' separator and localtime_r.
 */
#include <time.h>

#include "comm/traffic_log_platform.h"

namespace zentrik {

const char kTrafficLogSeparator = '/';

bool LocalTime(std::time_t when, std::tm& out) {
    return ::localtime_r(&when, &out) != nullptr;
}

}  // namespace zentrik
