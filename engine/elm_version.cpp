// The ELM327 version an adapter reports in its "ATI\r" banner: the limit
// before an update, and the adjustment after a line download.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/adapter_query.h"
#include "engine/exchange_limits.h"
#include "engine/hex_text.h"
#include "engine/identification.h"
#include "engine/version_number.h"

namespace zentrik {
namespace {

// The version follows the banner head; stepped over apart from the echo, so
// an adapter that does not echo is still read right.
const char kBannerHead[] = "ELM327 v";

// Room for the longest version text a rule reads.
constexpr size_t kLongestVersionText = 7;

}  // namespace

bool CheckElmVersion(Job& job) {
    char reply[kVersionReplySize] = {};
    QueryToPrompt(job.port, "ATI\r", reply, sizeof reply);
    const char* version = SkipPrefix(AfterEcho(reply, "ATI"), kBannerHead, 255);
    return VersionNumber(version, '\0') <= ElmVersionLimit(job.product, job.adapterKind);
}

bool AdjustElmVersion(Job& job, DeviceKind kind) {
    const ElmAdjustRule* rule = FindAdjustRule(job.product, kind);
    if (rule == nullptr) {
        return false;
    }
    char reply[kShortReplySize] = {};
    QueryToPrompt(job.port, rule->query, reply, sizeof reply);
    CutEcho(reply, rule->query);
    if (std::strstr(reply, "ELM327") != nullptr) {
        // The adapter had just restarted and sent its banner first.
        QueryToPrompt(job.port, rule->query, reply, sizeof reply);
        CutEcho(reply, rule->query);
    }
    const char* letter = std::strchr(reply, rule->letter);
    if (letter == nullptr) {
        return false;
    }
    // The version is the text after the letter, or its start (such as 2.2
    // of 2.2.29).
    size_t length = std::strlen(letter + 1);
    const size_t longest = std::min(static_cast<size_t>(rule->versionChars), kLongestVersionText);
    if (length > longest) {
        if (rule->longerRefused) {
            return false;
        }
        length = longest;
    }
    char read[kLongestVersionText + 1] = {};
    std::memcpy(read, letter + 1, length);
    RemoveChar(read, '>');
    char digits[sizeof read];
    std::memcpy(digits, read, sizeof digits);
    RemoveChar(digits, '.');
    const int n = VersionNumber(digits, '\0');

    const char* version = rule->otherText;
    if (n == rule->onlyVersion) {
        version = rule->onlyText;
    } else if (rule->keepFrom >= 0 && n >= rule->keepFrom) {
        version = read;
    }
    char command[64];
    std::snprintf(command, sizeof command, "%s%s\r", rule->command, version);
    char confirmation[kShortReplySize] = {};
    QueryToPrompt(job.port, command, confirmation, sizeof confirmation);
    return std::strstr(confirmation, rule->confirmation) != nullptr;
}

}  // namespace zentrik
