// The pacer behind the simulated adapter's --pace: what the benchmarks set
// an update's wall time beside. Bytes must never reach the host early.
#include "sim/line_pacer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zentrik::sim {
namespace {

const uint8_t kCommand[] = {'V', 'T', 'D', 'L', 'D', 'T', '0', '1', '\r'};
const uint8_t kReply[] = {'O', 'K', '\r', '>'};
constexpr int kRate = 100000;  // 100 us a byte
constexpr int64_t kByteNs = 100000;
constexpr int64_t kTurnaroundNs = 1000000;

TEST(LinePacerTest, RepliesLeaveAfterTheCommandsWireTimeAndTurnaroundAtTheLinesRate) {
    LinePacer pacer(kTurnaroundNs, nullptr);
    pacer.HostSent(kCommand, sizeof kCommand, 0, kRate);
    pacer.AdapterSent(kReply, sizeof kReply, 0, kRate);
    // The command's last byte arrives after 9 byte times; the reply leaves
    // a turnaround later; its bytes arrive one byte time apart.
    const int64_t firstArrival = 9 * kByteNs + kTurnaroundNs + kByteNs;
    const int64_t lastArrival = firstArrival + 3 * kByteNs;
    uint8_t out[8];
    EXPECT_EQ(pacer.TakeArrived(out, sizeof out, firstArrival - 1), 0);
    EXPECT_GE(pacer.NextDueNs(), firstArrival);
    EXPECT_EQ(pacer.TakeArrived(out, sizeof out, firstArrival + kByteNs), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "OK");
    EXPECT_EQ(pacer.NextDueNs(), lastArrival);  // the rest follows closely: handed over together
    EXPECT_EQ(pacer.TakeArrived(out, sizeof out, lastArrival - 1), 1);
    EXPECT_EQ(pacer.TakeArrived(out, sizeof out, lastArrival), 1);
    EXPECT_EQ(out[0], '>');
    EXPECT_EQ(pacer.NextDueNs(), -1);
}

TEST(LinePacerTest, LogsEachExchangeWithItsTimes) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    {
        LinePacer pacer(kTurnaroundNs, log);
        pacer.HostSent(kCommand, sizeof kCommand, 5000, kRate);
        pacer.AdapterSent(kReply, sizeof kReply, 6000, kRate);
        // A host that writes while its last command is still on the wire
        // waits for the line.
        pacer.HostSent(kCommand, 4, 7000, kRate);
    }
    std::rewind(log);
    char text[256] = {};
    std::fread(text, 1, sizeof text - 1, log);
    std::fclose(log);
    const int64_t end = 5000 + 9 * kByteNs + kTurnaroundNs + 4 * kByteNs;
    EXPECT_EQ(std::string(text), "5000 9 4 " + std::to_string(end) + " 100000 VTDLDT01\n" +
                                     std::to_string(5000 + 9 * kByteNs) + " 4 0 0 100000 VTDL\n");
}

}  // namespace
}  // namespace zentrik::sim
