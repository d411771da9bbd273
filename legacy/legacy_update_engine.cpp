/*
 * Runs one update on the older line. It reads the slot's firmware file and counts its line feeds
 * for progress, then turns echo on and parses the line format. Only the two Kelo kinds are
 * accepted, and the file's version is taken after its 'V'. It then runs the line download and, on
 * success, reports completion and sends the ELM327 version adjustment. The adapter kind the
 * download leaves in the job is kept between runs for the next job.
 */
#include "legacy/legacy_update_engine.h"

#include <cstring>

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/download_texts.h"
#include "engine/firmware_buffer.h"
#include "engine/firmware_parsers.h"
#include "engine/identification.h"
#include "engine/line_download.h"
#include "legacy/legacy_elm_adjust.h"

namespace zentrik {
namespace {

const char kFinished[] = "File download finished!\r\n";

int CountLineFeeds(const uint8_t* data, int size) {
    int count = 0;
    for (int i = 0; i < size; ++i) {
        count += data[i] == '\n' ? 1 : 0;
    }
    return count;
}

LineDownloadOptions LegacyOptions() {
    LineDownloadOptions options;
    options.readoutAfterBanner = false;
    options.elmCheckAttempts = 4;
    options.emptyRecordLimitMs = 500;
    options.adjustAndReadout = false;
    return options;
}

}  // namespace

LegacyUpdateEngine::LegacyUpdateEngine() : UpdateEngine(LegacyProductLine()) {}

void LegacyUpdateEngine::RunUpdate(int slot) {
    Port* port = SlotPort(slot);
    if (port == nullptr) {
        return;
    }
    Job job(*port, EngineReporter(), LegacyProductLine());
    job.adapterKind = lastAdapterKind_;
    job.Progress(1);

    FirmwareBuffer buffer;
    int size = ReadWholeFile(SlotFirmwarePath(slot), buffer.data);
    if (size < kMinimumFirmwareSize) {
        job.Text(kTextFileInvalid);
        return;
    }
    job.firmware = buffer.data;
    job.firmwareSize = size;
    // Counts '\n' only, so bare CR line ends count as zero records; 45 line feeds give a step of
    // 2.0, spreading the records over 90 progress points.
    job.file.recordCount = CountLineFeeds(buffer.data, size);
    // A file without line feeds has no per-record progress to compute.
    job.progressStep = job.file.recordCount > 0 ? 90.0 / job.file.recordCount : 0.0;
    job.Progress(2);

    char reply[2048] = {};
    Exchange(*port, "ATE1\r", reply, sizeof reply, 2000, 2000);

    if (LegacyLineFormatParser(job.firmware, size, job.file) < 0) {
        job.Text(kTextFormatError);
        return;
    }
    int kind = FindModelCode(job.line, job.file.fileModelName);
    if (kind < 0) {
        job.Text(kTextFormatError);
        return;
    }
    if (kind != kKindKelo03 && kind != kKindKelo01) {
        job.Text(kTextFileInvalid);
        return;
    }
    job.file.fileKind = static_cast<uint8_t>(kind);
    const char* v = std::strchr(job.file.fileVersionName, 'V');
    if (v == nullptr) {
        job.Text(kTextFormatError);
        return;
    }
    job.file.fileVersion = VersionNumber(v + 1, VersionXDigit(kind));

    int result = RunLineDownload(job, LegacyOptions());
    // Saved before the result check, so even a failed download sets the kind the next job starts
    // with.
    lastAdapterKind_ = job.adapterKind;
    if (result < 0) {
        return;
    }
    job.Text(kFinished);
    // Its result is not checked; progress reaches 100 whether or not the adapter confirms.
    LegacyAdjustElmVersion(job, job.adapterKind);
    job.Progress(100);
}

}  // namespace zentrik
