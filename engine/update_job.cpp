#include "engine/update_job.h"

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/download_texts.h"
#include "engine/downloads.h"
#include "engine/exchange_limits.h"
#include "engine/firmware_buffer.h"
#include "engine/firmware_parsers.h"
#include "engine/identification.h"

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

void TakeRecordCount(Job& job) {
    // With no records there is no per-record progress to compute.
    job.progressStep = job.file.recordCount > 0 ? 90.0 / job.file.recordCount : 0.0;
    job.Progress(2);
}

bool Download(Job& job, FirmwareFamily family) {
    switch (family) {
        case kFamily33x:
            return BlockDownload(job);
        case kFamilyLine:
            return LineDownload(job);
        case kFamily11xx:
            return Download11xx(job);
        case kFamilyNone:
            break;
    }
    return false;
}

}  // namespace

UpdateOutcome RunUpdateJob(Job& job, const char* firmwarePath) {
    job.Progress(1);
    FirmwareBuffer buffer;
    // A file that cannot be read, is not a regular file or is far too long
    // for firmware has a negative size.
    const int size = ReadWholeFile(firmwarePath, buffer.data, kLargestFirmwareSize);
    if (size < kMinimumFirmwareSize) {
        job.Text(kTextFileInvalid);
        return UpdateOutcome::kFailed;
    }
    job.firmware = buffer.data;
    job.firmwareSize = size;
    const bool lineFeedsAreRecords = !job.product.parsersCountRecords;
    if (lineFeedsAreRecords) {
        job.file.recordCount = CountLineFeeds(buffer.data, size);
        TakeRecordCount(job);
    }

    // Echo on. The reply is not looked at: a silent adapter costs the
    // time-out and the job goes on.
    char reply[kLongReplySize] = {};
    Exchange(job.port, "ATE1\r", reply, sizeof reply, kReplyLimitMs, kReplyLimitMs);

    const FirmwareFamily family = ParseFirmwareFile(job.firmware, size, job.file, job.product);
    if (family == kFamilyNone) {
        job.Text(kTextFormatError);
    }
    if (!lineFeedsAreRecords) {
        TakeRecordCount(job);
    }
    if (family == kFamilyNone) {
        return UpdateOutcome::kFailed;
    }
    if (!Download(job, family)) {
        return job.Stopped() ? UpdateOutcome::kStopped : UpdateOutcome::kFailed;
    }
    job.Text(kFinished);
    if (job.product.adjustment == ElmAdjustment::kAfterEveryFinishedJob) {
        AdjustElmVersion(job, job.adapterKind);
    }
    job.Progress(100);
    return job.unconfirmed ? UpdateOutcome::kFinishedUnconfirmed : UpdateOutcome::kFinished;
}

int RunReadJob(Job& job) {
    if (!job.product.readJob) {
        return 0;
    }
    int shown = DeviceVersionReadout(job, kKindKelo03) ? 1 : 0;
    shown += AdapterVersionReadout(job, kKindKelo03) ? 1 : 0;
    return shown;
}

}  // namespace zentrik
