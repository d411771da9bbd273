// Writes a few valid firmware files of every format into a folder, as a
// starting corpus for the fuzz targets.
#include <cstdio>
#include <string>

#include "sim/firmware_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_corpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    int written = 0;
    // Ten kinds with two line ends each make twenty files, named as in kind3-lf.hex or
    // kind3-crlf.hex.
    for (int kind = 0; kind <= 9; ++kind) {
        for (zentrik::LineEnd end : {zentrik::LineEnd::kCrLf, zentrik::LineEnd::kLf}) {
            zentrik::FirmwarePlan plan = zentrik::PlanForKind(kind);
            plan.dataRecords = 3;
            // Odd kinds also get one data record after the information record; even kinds get
            // none.
            plan.recordsAfterInfo = kind % 2;
            plan.lineEnd = end;
            std::string path = dir + "/kind" + std::to_string(kind) +
                               (end == zentrik::LineEnd::kLf ? "-lf" : "-crlf") + ".hex";
            // The first file that cannot be written stops the run with exit status 1; a wrong
            // argument count gives 2.
            if (!zentrik::SaveFirmware(zentrik::WriteFirmware(plan), path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d files\n", written);
    return 0;
}
