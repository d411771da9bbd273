// The ELM327 version an adapter reports in its "ATI\r" banner: the limit
// before an update, and the adjustment after a line download.
#include <cstring>

#include "engine/adapter_query.h"
#include "engine/hex_text.h"
#include "engine/identification.h"

namespace zentrik {
namespace {

// The version follows the banner head; stepped over apart from the echo, so
// an adapter that does not echo is still read right.
const char kBannerHead[] = "ELM327 v";

}  // namespace

int CheckElmVersion(Job& job) {
    char reply[kVersionReplySize] = {};
    QueryToPrompt(job.port, "ATI\r", reply, sizeof reply);
    const char* version = SkipPrefix(AfterEcho(reply, "ATI"), kBannerHead, 255);
    int number = VersionNumber(version, '\0');
    return number > ElmVersionLimit(job.line, job.adapterKind) ? -5 : 0;
}

int AdjustElmVersion(Job& job, int kind) {
    const DeviceModel* model = FindDeviceModel(kind);
    if (model == nullptr || model->elm == nullptr) {
        return -1;
    }
    const ElmAdjustRule& rule = model->elm->adjust;
    char reply[kIdentifyReplySize] = {};
    QueryToPrompt(job.port, rule.query, reply, sizeof reply);
    CutEcho(reply, rule.query);
    if (std::strstr(reply, "ELM327") != nullptr) {
        // The adapter had just restarted and sent its banner first.
        QueryToPrompt(job.port, rule.query, reply, sizeof reply);
        CutEcho(reply, rule.query);
    }
    const char* letter = std::strchr(reply, rule.letter);
    if (letter == nullptr) {
        return -2;
    }
    // At most three characters after the letter, such as 2.2 of 2.2.29.
    char read[4] = {};
    for (int i = 0; i < 3 && letter[1 + i] != '\0'; ++i) {
        read[i] = letter[1 + i];
    }
    RemoveChar(read, '>');
    char digits[4];
    std::memcpy(digits, read, sizeof digits);
    RemoveChar(digits, '.');
    const int n = VersionNumber(digits, '\0');

    const char* version = rule.otherText;
    if (n == rule.onlyVersion) {
        version = rule.onlyText;
    } else if (rule.keepFrom >= 0 && n >= rule.keepFrom) {
        version = read;
    }
    char command[64];
    std::strcpy(command, rule.command);
    std::strcat(command, version);
    std::strcat(command, "\r");
    char confirmation[kIdentifyReplySize] = {};
    QueryToPrompt(job.port, command, confirmation, sizeof confirmation);
    return std::strstr(confirmation, rule.confirmation) != nullptr ? 1 : -4;
}

}  // namespace zentrik
