#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <cstdint>

#include "bench/process_stats.h"

namespace zentrik::bench {

long ResidentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

int OpenHandles() {
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0) {
        return static_cast<int>(count);
    }
    // Wine counts none: count the handle values that name an object (a
    // small process's handles are the lowest values).
    int named = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++named;
        }
    }
    return named;
}

const char* HandleNoun() {
    return "handles";
}

}  // namespace zentrik::bench
