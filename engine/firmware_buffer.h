// The firmware file of one update job: read whole, owned by the job, freed
// once on every path.
#pragma once

#include <cstdint>

namespace zentrik {

// Shorter files are refused before any command is sent.
constexpr int kMinimumFirmwareSize = 138;
// Longer files are refused before they are read. A firmware file is the text
// form of an adapter's flash: even 1 MiB of flash, more than these adapters
// have, is about 2.5 MB of text in any of the three formats. 64 MiB is far
// above that and still a size any host holds in memory at once.
constexpr long kLargestFirmwareSize = 64L * 1024 * 1024;

struct FirmwareBuffer {
    uint8_t* data = nullptr;
    FirmwareBuffer() = default;
    FirmwareBuffer(const FirmwareBuffer&) = delete;
    FirmwareBuffer& operator=(const FirmwareBuffer&) = delete;
    ~FirmwareBuffer() { delete[] data; }
};

}  // namespace zentrik
