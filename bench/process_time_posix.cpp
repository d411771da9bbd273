/*
 * Reads the process-wide CPU clock and joins its seconds and nanoseconds into one double.
 */
#include <time.h>

#include "bench/process_time.h"

namespace zentrik::bench {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace zentrik::bench
