// One job's state: the link, the firmware, what the file and the adapter
// said, and the progress arithmetic. Owned by the job, so jobs on several
// links never share it.
#pragma once

#include <cstdint>

#include "comm/port.h"
#include "engine/device_table.h"
#include "engine/engine_callback.h"
#include "engine/firmware_file.h"

namespace zentrik {

class Job {
  public:
    Job(Port& port, const Reporter& reporter, const ProductLine& line = MainProductLine())
        : port(port), reporter(reporter), line(line) {}

    Port& port;
    Reporter reporter;
    const ProductLine& line;

    const uint8_t* firmware = nullptr;  // not owned, never copied
    int firmwareSize = 0;
    FirmwareFile file;
    double progressStep = 0.0;  // 90.0 / recordCount
    int adapterKind = 0;
    uint8_t knownModel = 0;

    void Text(const char* text) const { reporter.Text(text); }
    void Progress(int percent) const { reporter.Progress(percent); }
    // Progress after the k-th accepted record: trunc(5 + k * progressStep).
    void RecordProgress(int k) const { Progress(static_cast<int>(5.0 + k * progressStep)); }
    // "**Failed** ...%d...\r\n" with one number.
    void TextWithNumber(const char* format, int number) const;
};

}  // namespace zentrik
