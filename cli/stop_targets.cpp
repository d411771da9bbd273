/*
 * Keeps a mutex-guarded list of engines to stop. A Member adds its engine for the Member's
 * lifetime. StopAll sets a flag that stays set, asks each listed engine to stop, and wakes every
 * WaitForStop caller.
 */
#include "cli/stop_targets.h"

#include <algorithm>

namespace zentrik::cli {

StopTargets::Member::Member(StopTargets& targets, UpdateEngine& engine)
    : targets_(targets), engine_(engine) {
    std::lock_guard<std::mutex> hold(targets_.mutex_);
    targets_.engines_.push_back(&engine_);
    // An engine that joins after StopAll is stopped at once, so none escapes the request.
    if (targets_.requested_) {
        engine_.RequestStop();
    }
}

StopTargets::Member::~Member() {
    std::lock_guard<std::mutex> hold(targets_.mutex_);
    auto& engines = targets_.engines_;
    engines.erase(std::remove(engines.begin(), engines.end(), &engine_), engines.end());
}

void StopTargets::StopAll() {
    std::lock_guard<std::mutex> hold(mutex_);
    requested_ = true;
    for (UpdateEngine* engine : engines_) {
        engine->RequestStop();
    }
    stopped_.notify_all();
}

bool StopTargets::WaitForStop(uint32_t ms) {
    std::unique_lock<std::mutex> hold(mutex_);
    // Returns true if a stop was requested before or during the wait, and false once ms pass
    // without one.
    return stopped_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return requested_; });
}

bool StopTargets::Requested() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requested_;
}

}  // namespace zentrik::cli
