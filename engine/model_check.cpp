/*
 * Asks the adapter for its model with "VTVERS\r", turns the reply into an adapter kind and the
 * parsed file into a file kind, and reports a failure text unless both are known and agree. A
 * boot-loader reply takes a file of any known kind.
 */
#include "engine/model_check.h"

#include "engine/command_channel.h"
#include "engine/device_table.h"
#include "engine/download_texts.h"
#include "engine/exchange_limits.h"
#include "engine/firmware_facts.h"

namespace zentrik {

bool CheckAdapterModel(Job& job, FirmwareFamily family) {
    // Cleared first, so a failed exchange or an unrecognised reply leaves the model unknown.
    job.knownModel = false;
    char reply[kLongReplySize] = {};
    if (Exchange(job.port, "VTVERS\r", reply, sizeof reply, kReplyLimitMs, kReplyLimitMs) < 0) {
        job.Text(kTextPowerOnAgain);
        return false;
    }
    const DeviceKind adapterKind = AdapterKindFromVersionReply(reply, family);
    if (adapterKind == kKindNone) {
        job.Text(kTextModelMismatch);
        return false;
    }
    job.knownModel = adapterKind != kKindBootLoader;
    job.adapterKind = adapterKind;
    const DeviceKind fileKind = FileModelKind(job.file, family, job.product);
    if (fileKind == kKindNone) {
        job.Text(kTextModelMismatch);
        return false;
    }
    job.file.fileKind = fileKind;
    if (adapterKind != kKindBootLoader && adapterKind != fileKind) {
        job.Text(kTextModelMismatch);
        return false;
    }
    return true;
}

}  // namespace zentrik
