#include "comm/traffic_log.h"

// Placeholder until the traffic log lands.
namespace zentrik {
int logLevel = 0;
TrafficLog::TrafficLog(const char*) {}
TrafficLog::~TrafficLog() = default;
int TrafficLog::logBytes(const unsigned char*, int, const char*, const char*) { return -1; }
int TrafficLog::logText(const char*, const char*, const char*) { return -1; }
int TrafficLog::logRaw(const char*) { return -1; }
std::string TrafficLogPathForToday() { return std::string(); }
}  // namespace zentrik
