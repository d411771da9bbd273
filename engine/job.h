// One job's state: the link, the firmware, what the file and the adapter
// said, and the progress arithmetic. Owned by the job, so jobs on several
// links never share it.
#pragma once

#include <cstdint>

#include "engine/command_link.h"
#include "engine/device_kind.h"
#include "engine/engine_callback.h"
#include "engine/firmware_file.h"
#include "engine/product_line.h"

namespace zentrik {

class Job {
  public:
    // stop: whose stop request ends this job's download; null: none does.
    Job(CommandLink& port, const Reporter& reporter, const ProductLine& product = MainProductLine(),
        const StopSource* stop = nullptr)
        : port(port), reporter(reporter), product(product), stop_(stop) {}

    CommandLink& port;
    Reporter reporter;
    const ProductLine& product;

    const uint8_t* firmware = nullptr;  // not owned, never copied
    int firmwareSize = 0;
    FirmwareFile file;
    double progressStep = 0.0;  // 90.0 / recordCount
    DeviceKind adapterKind = kKindKelo03;
    // The adapter showed that its application firmware runs (its ELM327
    // banner) or named a known model; steers which checks the downloads run.
    bool knownModel = false;
    // The download finished without the adapter answering its last records
    // (see the line download): only a readout afterwards can confirm them.
    bool unconfirmed = false;

    void Text(const char* text) const { reporter.Text(text); }
    void Progress(int percent) const { reporter.Progress(percent); }
    // Progress after the k-th accepted record: trunc(5 + k * progressStep),
    // at most 95 (records after the information record are not counted) and
    // never back.
    void RecordProgress(int k);
    // "**Failed** ...%d...\r\n" with one number.
    void TextWithNumber(const char* format, int number) const;

    // Asked by the download loops before each record. Once it has said yes,
    // Stopped() tells the job's end that the download ended on request.
    bool StopRequested();
    bool Stopped() const { return stopped_; }

  private:
    const StopSource* stop_;
    bool stopped_ = false;
    int recordProgress_ = 5;
};

}  // namespace zentrik
