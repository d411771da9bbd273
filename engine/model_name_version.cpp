/*
 * Reads the version number a 33x or 11xx firmware gives after its kind's text head, either in a
 * file's model name or in an adapter's version reply. Both go through VersionNumber with the
 * kind's VersionXDigit, so the two results compare.
 */
#include "engine/model_name_version.h"

#include <cstring>

#include "engine/device_table.h"
#include "engine/version_number.h"

namespace zentrik {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text after head when text begins with it, else null.
const char* AfterHead(const char* text, const char* head) {
    if (text == nullptr || head == nullptr) {
        return nullptr;
    }
    const size_t length = std::strlen(head);
    return std::strncmp(text, head, length) == 0 ? text + length : nullptr;
}

// Reads the version that starts at text, which must begin with a digit.
bool ReadVersion(const char* text, DeviceKind kind, int& version) {
    if (!IsDigit(*text)) {
        return false;
    }
    version = VersionNumber(text, VersionXDigit(kind));
    return true;
}

}  // namespace

bool ModelNameVersion(const char* modelName, DeviceKind kind, int& version) {
    const DeviceModel* model = FindDeviceModel(kind);
    // Unknown kinds and kinds whose model has an elm entry give no version here.
    if (model == nullptr || model->elm != nullptr) {
        return false;
    }
    const char* rest = AfterHead(modelName, model->fileNameHead);
    if (rest == nullptr) {
        return false;
    }
    // For a rest of " _v3.0.12", the blank and the '_' are skipped, then the single 'v', and
    // ReadVersion gets "3.0.12".
    while (*rest == ' ' || *rest == '_') {
        ++rest;
    }
    if (*rest == 'v' || *rest == 'V') {
        ++rest;
    }
    return ReadVersion(rest, kind, version);
}

bool ReplyModelVersion(const char* reply, DeviceKind kind, int& version) {
    const DeviceModel* model = FindDeviceModel(kind);
    if (model == nullptr || model->elm != nullptr ||
        AdapterKindFromVersionReply(reply, model->family) != kind) {
        return false;
    }
    const char* rest = AfterHead(reply, model->versionReplyHead);
    // Only the first 'V' or 'v' after the head counts: if no digit follows it, the reply gives no
    // version, even when a later 'V' would lead to one.
    const char* v = std::strpbrk(rest, "Vv");
    return v != nullptr && ReadVersion(v + 1, kind, version);
}

}  // namespace zentrik
