/*
 * Adds the process's kernel and user times, each a 64-bit count of 100 ns ticks, in seconds; a
 * failed query gives 0.
 */
#include <windows.h>

#include "bench/process_time.h"

namespace zentrik::bench {

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    auto seconds = [](const FILETIME& time) {
        ULARGE_INTEGER ticks;
        ticks.LowPart = time.dwLowDateTime;
        ticks.HighPart = time.dwHighDateTime;
        // 20,000,000 ticks give 2.0 seconds.
        return static_cast<double>(ticks.QuadPart) * 1e-7;  // 100 ns units
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace zentrik::bench
