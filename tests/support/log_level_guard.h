// Sets the process-wide traffic-log level for one test and puts the old
// level back when it ends, so that no other test inherits it.
#pragma once

#include "comm/traffic_log.h"

namespace zentrik {
namespace testing {

class LogLevelGuard {
  public:
    explicit LogLevelGuard(int level) : saved_(logLevel) { logLevel = level; }
    ~LogLevelGuard() { logLevel = saved_; }
    LogLevelGuard(const LogLevelGuard&) = delete;
    LogLevelGuard& operator=(const LogLevelGuard&) = delete;

  private:
    int saved_;
};

}  // namespace testing
}  // namespace zentrik
