// The 33x boot loader (kinds 5, 6, 9): a download request for its own
// model opens download mode; blocks come as "VTDLDT"; kind 5 moves the line
// to 2,000,000 baud on "VT DLBD 02"; "VTDLED" ends with a restart.
#include <string_view>

#include "sim/record_checks.h"
#include "sim/simulated_adapter.h"

namespace zentrik::sim {
namespace {

constexpr int kFastRateKind = 5;
constexpr int kFastRate = 2000000;

}  // namespace

// Waiting in the boot loader: it names no model ("?") and takes only the
// download request of its own.
void SimulatedAdapter::HandleBlockBootLoader() {
    if (command_ == DownloadRequest(config_.kind)) {
        Emit("OK\r>");
        mode_ = Mode::Download;
        StartSession();
    } else {
        Emit("?\r>");
    }
}

void SimulatedAdapter::HandleDownloadMode() {
    const std::string_view command = command_;
    if (command.empty()) {
        Emit("OK\r>");
    } else if (command.substr(0, 6) == "VTDLDT") {
        std::string_view digits = command.substr(6);
        if (BlockIsValid(digits)) {
            records_.Add(digits);
            Emit("OK\r>");
        } else {
            Emit("ERR02\r>");
        }
    } else if (command == "VT DLBD 02" && config_.kind == kFastRateKind) {
        // Confirmed at the old speed; the announcement follows once the
        // host's side of the line runs at the new one.
        Emit("OK\r");
        adapterRate_ = kFastRate;
        awaitedRate_ = kFastRate;
        CheckAwaitedRate();
    } else if (command == "VTDLED") {
        Emit("OK\r");
        BeginRestart(config_.restartMs33x);
    } else if (command == DownloadRequest(config_.kind)) {
        StartSession();
        Emit("OK\r>");
    } else {
        Emit("?\r>");
    }
}

}  // namespace zentrik::sim
