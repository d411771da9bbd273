#include "engine/adapter_query.h"
#include "engine/exchange_limits.h"
#include "engine/hex_text.h"
#include "engine/identification.h"
#include "engine/version_number.h"

namespace zentrik {
namespace {

const char kDeviceNewer[] =
    "The device firmware version number is higher, please use the latest firmware file.!\r\n";
const char kTooOld[] =
    "This product is too old, please contact the \r\n"
    "technical team for assistance in upgrading: \r\n"
    "[support@zentrik-diag.example].\r\n";

}  // namespace

// The threshold splits firmware into two generations: an adapter below it
// takes only files at or below it, one at or above it only files above it.
bool VersionGate(Job& job, DeviceKind kind, int fileVersion) {
    const DeviceModel* row = FindDeviceModel(kind);
    if (row == nullptr || row->elm == nullptr) {
        return false;
    }
    const ElmModel* model = row->elm;
    char reply[kVersionReplySize] = {};
    QueryToPrompt(job.port, model->versionQuery, reply, sizeof reply);
    const char* text = AfterEcho(reply, model->versionQuery);

    if (model->tooOldHead != nullptr && StartsWith(text, model->tooOldHead)) {
        job.Text(kTooOld);
        return false;
    }
    const ReplyHead* head = MatchHead(model->versionHeads, text, job.product);
    if (head == nullptr) {
        if (model->noUpgradeText != nullptr) {
            job.Text(model->noUpgradeText);
        }
        return false;
    }
    // The version is read after the head, not after the whole reply's start,
    // so a reply without the echo still gives its real version.
    const int adapterVersion = VersionNumber(SkipPrefix(text, head->prefix, 255), row->xDigit);
    const int threshold = model->threshold;
    if (adapterVersion < threshold) {
        if (model->noUpgradeText != nullptr) {
            job.Text(model->noUpgradeText);
            return false;
        }
        if (fileVersion > threshold) {
            job.Text(model->upgradeFirstText);
            return false;
        }
        return true;
    }
    if (fileVersion > threshold) {
        return true;
    }
    job.Text(kDeviceNewer);
    return false;
}

}  // namespace zentrik
