// The firmware file of one update job: read whole, owned by the job, freed
// once on every path.
#pragma once

#include <cstdint>

namespace zentrik {

// Shorter files are refused before any command is sent.
constexpr int kMinimumFirmwareSize = 138;

struct FirmwareBuffer {
    uint8_t* data = nullptr;
    FirmwareBuffer() = default;
    FirmwareBuffer(const FirmwareBuffer&) = delete;
    FirmwareBuffer& operator=(const FirmwareBuffer&) = delete;
    ~FirmwareBuffer() { delete[] data; }
};

}  // namespace zentrik
