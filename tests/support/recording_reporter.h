// Collects what the engine reports, in order, for assertions.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_callback.h"

namespace zentrik::testing {

// The callback and the accessors share one mutex, so the engine may report from another thread
// while a test reads.
class RecordingReporter {
  public:
    // userData must point at a RecordingReporter. A text value is taken as a C string and copied
    // at once. Kinds other than text and progress are ignored.
    static void Callback(void* userData, int kind, intptr_t value) {
        auto* self = static_cast<RecordingReporter*>(userData);
        std::lock_guard<std::mutex> hold(self->mutex_);
        if (kind == kReportText) {
            self->texts_.emplace_back(reinterpret_cast<const char*>(value));
        } else if (kind == kReportProgress) {
            self->progress_.push_back(static_cast<int>(value));
        }
    }
    // A copy is returned, so the caller can inspect it without holding the lock.
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> hold(mutex_);
        return texts_;
    }
    std::vector<int> Progress() {
        std::lock_guard<std::mutex> hold(mutex_);
        return progress_;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        texts_.clear();
        progress_.clear();
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<int> progress_;
};

}  // namespace zentrik::testing
