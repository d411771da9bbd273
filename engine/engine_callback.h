// The single path from the engine to whatever shows its work: a window, a
// terminal or a JSON stream.
#pragma once

#include <cstdint>

namespace zentrik {

enum ReportKind : int {
    kReportText = 0,      // value: const char*, NUL-terminated, valid during the call
    kReportProgress = 1,  // value: percentage 0..100
};

using EngineCallback = void (*)(void* userData, int kind, intptr_t value);

// A callback with its user data; does nothing while no callback is set.
struct Reporter {
    EngineCallback callback = nullptr;
    void* userData = nullptr;

    void Text(const char* text) const {
        if (callback != nullptr) {
            callback(userData, kReportText, reinterpret_cast<intptr_t>(text));
        }
    }
    void Progress(int percent) const {
        if (callback != nullptr) {
            callback(userData, kReportProgress, percent);
        }
    }
};

}  // namespace zentrik
