#include "engine/model_check.h"

#include "engine/command_channel.h"
#include "engine/download_texts.h"

namespace zentrik {

int CheckAdapterModel(Job& job, FirmwareFamily family) {
    job.knownModel = 0;
    char reply[2048] = {};
    if (Exchange(job.port, "VTVERS\r", reply, sizeof reply, 2000, 2000) < 0) {
        job.Text(kTextPowerOnAgain);
        return -1;
    }
    int adapterKind = AdapterKindFromVersionReply(reply, family);
    if (adapterKind < 0) {
        job.Text(kTextModelMismatch);
        return -2;
    }
    job.knownModel = adapterKind != kKindBootLoader ? 1 : 0;
    job.adapterKind = adapterKind;
    int fileKind = FileKindFromModelName(job.file.fileModelName, family);
    if (fileKind < 0) {
        job.Text(kTextModelMismatch);
        return -3;
    }
    job.file.fileKind = static_cast<uint8_t>(fileKind);
    if (adapterKind != kKindBootLoader && adapterKind != fileKind) {
        job.Text(kTextModelMismatch);
        return -4;
    }
    return 0;
}

}  // namespace zentrik
