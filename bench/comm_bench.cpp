// What waiting costs in the transports, measured on real links in one run:
//  - processor time / wall time of a Read that waits 2 s on a silent line
//    (serial on a pty, TCP on loopback); the target is below 1%;
//  - the time from a byte's arrival to Read returning it, next to the time
//    one byte takes on the wire.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/serial_port.h"
#include "comm/tcp_port.h"
#include "support/pty_pair.h"
#include "support/tcp_listener.h"

namespace {

using zentrik::Port;
using zentrik::testing::PtyPair;
using zentrik::testing::TcpListener;
using Clock = std::chrono::steady_clock;

constexpr int kSilentWaitMs = 2000;
constexpr int kLatencyRounds = 200;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// Processor time of the whole process (the TCP port's I/O thread included)
// while one Read waits on a silent line.
void SilentWait(const char* what, Port& port) {
    unsigned char byte = 0;
    double cpuBefore = ProcessCpuSeconds();
    Clock::time_point wallBefore = Clock::now();
    bool got = port.Read(&byte, 1, kSilentWaitMs);
    double wall = Seconds(Clock::now() - wallBefore);
    double cpu = ProcessCpuSeconds() - cpuBefore;
    std::printf("%-44s cpu/wall = %.4f%%  (%.3f ms of processor time in %.1f ms%s)  target < 1%%\n",
                what, 100.0 * cpu / wall, cpu * 1e3, wall * 1e3, got ? ", GOT A BYTE" : "");
}

// Sends one byte at a time from another thread, a little after the reader has
// started to wait, and measures from just before the send to Read's return.
template <typename Send>
void ArrivalLatency(const char* what, Port& port, Send send) {
    std::atomic<int64_t> sentAt{0};
    std::atomic<int> round{-1};
    std::thread sender([&] {
        for (int r = 0; r < kLatencyRounds; ++r) {
            while (round.load() != r) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500 + (r % 7) * 300));
            sentAt = Clock::now().time_since_epoch().count();
            send(static_cast<char>('a' + r % 26));
        }
    });
    std::vector<double> micros;
    int lost = 0;
    for (int r = 0; r < kLatencyRounds; ++r) {
        unsigned char byte = 0;
        round = r;
        if (!port.Read(&byte, 1, kSilentWaitMs)) {
            ++lost;
            continue;
        }
        Clock::time_point done = Clock::now();
        micros.push_back(Seconds(done - Clock::time_point(Clock::duration(sentAt.load()))) * 1e6);
    }
    sender.join();
    std::sort(micros.begin(), micros.end());
    if (micros.empty()) {
        std::printf("%-44s no byte arrived\n", what);
        return;
    }
    auto at = [&](double share) {
        return micros[static_cast<size_t>(share * (micros.size() - 1))];
    };
    const double wire115200 = 10.0 / 115200 * 1e6;
    const double wire2M = 10.0 / 2000000 * 1e6;
    std::printf(
        "%-44s median %.1f us, p90 %.1f us, max %.1f us over %zu bytes%s\n"
        "%-44s median = %.2fx one byte's wire time at 115200 baud (%.1f us), %.2fx at 2000000 "
        "(%.1f us)\n",
        what, at(0.5), at(0.9), micros.back(), micros.size(), lost ? " (SOME LOST)" : "", "",
        at(0.5) / wire115200, wire115200, at(0.5) / wire2M, wire2M);
}

int BenchSerial() {
    PtyPair pty;
    if (!pty.ok()) {
        std::printf("serial: no pty\n");
        return 1;
    }
    auto port = zentrik::SerialPort::Open({pty.SlavePath(), 115200}).port;
    if (!port) {
        std::printf("serial: cannot open %s\n", pty.SlavePath().c_str());
        return 1;
    }
    SilentWait("serial Read, 2 s on a silent pty:", *port);
    ArrivalLatency("serial byte arrival -> Read returns:", *port,
                   [&](char byte) { pty.Send(std::string(1, byte)); });
    return 0;
}

int BenchTcp() {
    TcpListener peer;
    auto port = zentrik::TcpPort::Open({"127.0.0.1", peer.Port()}).port;
    if (!port || !peer.Accept(5000)) {
        std::printf("tcp: no loopback connection\n");
        return 1;
    }
    SilentWait("TCP Read, 2 s on a silent connection:", *port);
    ArrivalLatency("TCP byte arrival -> Read returns:", *port,
                   [&](char byte) { peer.Send(std::string(1, byte)); });
    return 0;
}

}  // namespace

int main() {
    std::printf("zentrik-comm-bench (%u processors)\n", std::thread::hardware_concurrency());
    int failures = BenchSerial();
    failures += BenchTcp();
    return failures == 0 ? 0 : 1;
}
