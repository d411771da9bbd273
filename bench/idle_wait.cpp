// zentrik-idle-wait LINK [WAITS]
//
// What a silent wait costs: opens LINK (the adapter on it stays silent),
// lets WAITS (1) Reads in a row wait 2 s each for a byte that never comes,
// and prints the processor time of the whole process (the TCP port's I/O
// thread included) as a share of the wall time. Target: below 1% of a core,
// natively and under Wine (where a process's times are counted in steps of
// 10 ms, hence several waits).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/process_time.h"
#include "comm/link_settings.h"
#include "comm/open_port.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s LINK [WAITS]\n", argv[0]);
        return 2;
    }
    const int waits = argc == 3 ? std::atoi(argv[2]) : 1;
    zentrik::OpenedPort opened =
        zentrik::OpenPort(zentrik::ParseConnectionString(argv[1]).settings, 3);
    if (!opened.port) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 3;
    }
    unsigned char byte = 0;
    const double cpuBefore = zentrik::bench::ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    bool got = false;
    for (int i = 0; i < waits && !got; ++i) {
        got = opened.port->Read(&byte, 1, 2000);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = zentrik::bench::ProcessCpuSeconds() - cpuBefore;
    std::printf("%.4f %% of a core (%.3f ms of processor time in %.1f ms)%s\n",
                wall > 0 ? 100.0 * cpu / wall : 0.0, cpu * 1e3, wall * 1e3,
                got ? ", A BYTE CAME" : "");
    return got ? 1 : 0;
}
