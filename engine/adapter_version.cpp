/*
 * Asks the adapter for its firmware version with the kind's query, then strips the echo and '>'.
 * The reply is recognised either by model name and version or by the model's reply heads.
 */
#include "engine/adapter_version.h"

#include "engine/adapter_query.h"
#include "engine/hex_text.h"
#include "engine/identification.h"
#include "engine/model_name_version.h"
#include "engine/version_number.h"

namespace zentrik {

AdapterVersion ReadAdapterVersion(Job& job, DeviceKind kind) {
    AdapterVersion version;
    const DeviceModel* row = FindDeviceModel(kind);
    // A kind missing from the table, or one without an ELM entry, takes the "VTVERS\r" path.
    const ElmModel* model = row != nullptr ? row->elm : nullptr;
    const char* query = model != nullptr ? model->versionQuery : "VTVERS\r";
    QueryToPrompt(job.port, query, version.text, sizeof version.text);
    CutEcho(version.text, query);
    RemoveChar(version.text, '>');
    if (model == nullptr) {
        // 33x and 11xx adapters name their model, then its version.
        version.recognised = ReplyModelVersion(version.text, kind, version.number);
        return version;
    }
    const ReplyHead* head = MatchHead(model->versionHeads, version.text, job.product);
    // An unmatched reply leaves recognised false and number 0, keeping the text for the caller.
    if (head != nullptr) {
        version.recognised = true;
        // The number is parsed from the text after the head's prefix, using the row's xDigit
        // setting.
        version.number = VersionNumber(SkipPrefix(version.text, head->prefix, 255), row->xDigit);
    }
    return version;
}

}  // namespace zentrik
