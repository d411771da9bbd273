// The two things the traffic log needs from the platform.
#pragma once

#include <ctime>

namespace zentrik {

// Separates the log directory from the file name: '\\' on Windows, '/' elsewhere.
extern const char kTrafficLogSeparator;

// Thread-safe localtime: ports on several threads may log at once.
bool LocalTime(std::time_t when, std::tm& out);

}  // namespace zentrik
