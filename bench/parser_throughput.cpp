// Measures how fast each parser walks a large valid file of its format and
// prints MB/s. A program to run by hand (or from a benchmark script), not a
// test: timings depend on the machine.
#include <chrono>
#include <cstdio>

#include "engine/firmware_parsers.h"
#include "sim/firmware_writer.h"

namespace {

using zentrik::FirmwareFile;
using zentrik::FirmwarePlan;

// One parser under test: kind picks the firmware plan, dataRecords and dataBytes resize it, and
// parse must return 1 for a file it accepts.
struct Subject {
    const char* name;
    int kind;
    int dataRecords;
    int dataBytes;
    int (*parse)(const uint8_t*, int, FirmwareFile&);
};

// Gives LineFormatParser a named function with Subject's parse signature to point at.
int ParseLine(const uint8_t* data, int size, FirmwareFile& file) {
    return zentrik::LineFormatParser(data, size, file);
}

}  // namespace

int main() {
    const Subject subjects[] = {
        {"33x block", 6, 120000, 128, zentrik::BlockFormatParser},
        {"line", 3, 220000, 0, ParseLine},
        {"11xx", 7, 120000, 132, zentrik::Format11xxParser},
        {"11xx long lines", 7, 7500, 2046, zentrik::Format11xxParser},
    };
    int failures = 0;
    // Each subject gets a freshly written file, and only the parse call sits between the two clock
    // readings, so writing the file is never timed.
    for (const Subject& s : subjects) {
        FirmwarePlan plan = zentrik::PlanForKind(s.kind);
        plan.dataRecords = s.dataRecords;
        plan.dataBytes = s.dataBytes;
        zentrik::WrittenFirmware written = zentrik::WriteFirmware(plan);
        const auto* data = reinterpret_cast<const uint8_t*>(written.text.data());
        int size = static_cast<int>(written.text.size());
        const int rounds = 5;
        double best = 1e30;
        // Takes the fastest of five rounds, each into a fresh FirmwareFile, so one slow round
        // caused by the rest of the machine does not lower the rate.
        for (int r = 0; r < rounds; ++r) {
            FirmwareFile file;
            auto start = std::chrono::steady_clock::now();
            int result = s.parse(data, size, file);
            auto end = std::chrono::steady_clock::now();
            // A refusal counts as a failure, ends this subject's rounds and makes the exit status
            // 1.
            if (result != 1) {
                std::printf("%s: parser refused its own file (%d)\n", s.name, result);
                ++failures;
                break;
            }
            double seconds = std::chrono::duration<double>(end - start).count();
            best = seconds < best ? seconds : best;
        }
        // A 15.0 MB file parsed in 0.05 s at best prints 300.0 MB/s.
        std::printf("%-16s %7.1f MB file  %8.1f MB/s (best of %d)\n", s.name, size / 1e6,
                    size / 1e6 / best, rounds);
    }
    return failures == 0 ? 0 : 1;
}
