// The 11xx boot loader (kinds 7, 8): takes "VTDL" lines and restarts by
// itself after the last one, announcing the application firmware with its
// ELM327 banner. It cannot see which line is last: an expected line count
// says so, or else a quiet spell after a line.
#include <string_view>

#include "sim/record_checks.h"
#include "sim/simulated_adapter.h"

namespace zentrik::sim {

void SimulatedAdapter::HandleBootLoader11xx() {
    const std::string_view command = command_;
    if (command.substr(0, 4) == "VTDL") {
        HandleLine11xx(command.substr(4));
    } else {
        Emit("?\r>");
    }
}

void SimulatedAdapter::HandleLine11xx(std::string_view digits) {
    if (!lastWasLine11xx_) {
        StartSession();  // a new run of lines is a new download
    }
    if (!Line11xxIsValid(digits)) {
        Emit("ERR02\r>");
        return;
    }
    // The same line again is the host's retry after a reply it missed: taken
    // again, but not one more line of the download.
    const int taken = records_.Count();
    if (taken > 0 && records_.At(taken - 1) == digits) {
        ++repeatedLines11xx_;
    }
    records_.Add(digits);
    Emit("OK\r>");
    if (config_.expectedLines11xx > 0) {
        if (records_.Count() - repeatedLines11xx_ >= config_.expectedLines11xx) {
            BeginRestart(config_.restartMs11xx);
        }
    } else if (config_.idleMs11xx > 0) {
        idleArmed_ = true;
        idleDue_ = now_ + static_cast<uint32_t>(config_.idleMs11xx);
    }
}

}  // namespace zentrik::sim
