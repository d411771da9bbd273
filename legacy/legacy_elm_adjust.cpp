/*
 * Adjusts an older-line adapter's reported ELM327 version. The kind picks the query and the letter
 * that comes before the version in the adapter's answer. The text after that letter is
 * length-checked and raised to a floor if it reads too low, then sent back after "VTVADJ v". An
 * answer containing "ELM327" gives 1.
 */
#include "legacy/legacy_elm_adjust.h"

#include <cstring>

#include "engine/adapter_query.h"
#include "engine/hex_text.h"
#include "engine/identification.h"

namespace zentrik {
namespace {

// The longest version text that fits the version buffer; a longer text is refused with -3 rather
// than cut.
constexpr int kLongestVersionText = 4;

}  // namespace

int LegacyAdjustElmVersion(Job& job, int kind) {
    const char* query = nullptr;
    char letter = 0;
    if (kind == kKindKelo03 || kind == kKindKelo01) {
        query = "VTI\r";
        letter = 'v';
    } else if (kind >= kKindBxq3313 && kind <= kKindBxq3312) {
        query = "VTVERS\r";
        letter = 'V';
    } else if (kind == kKindBxq3322) {
        query = "VTVERS\r";
        letter = 'V';
    } else {
        return -1;
    }
    char reply[kIdentifyReplySize] = {};
    QueryToPrompt(job.port, query, reply, sizeof reply);
    CutEcho(reply, query);
    if (std::strstr(reply, "ELM327") != nullptr) {
        // The adapter had just restarted and sent its banner first.
        QueryToPrompt(job.port, query, reply, sizeof reply);
        CutEcho(reply, query);
    }
    const char* found = std::strchr(reply, letter);
    if (found == nullptr) {
        return -2;
    }
    char version[kLongestVersionText + 1] = {};
    if (std::strlen(found + 1) > static_cast<size_t>(kLongestVersionText)) {
        return -3;
    }
    std::strcpy(version, found + 1);
    RemoveChar(version, '>');
    char digits[kLongestVersionText + 1];
    std::strcpy(digits, version);
    RemoveChar(digits, '.');
    // Dots are dropped before the comparison, so the floors 21 and 22 go with the texts "2.1" and
    // "2.2".
    const int n = VersionNumber(digits, '\0');
    if (kind == kKindKelo01 && n < 21) {
        std::strcpy(version, "2.1");
    } else if (kind != kKindKelo01 && n < 22) {
        std::strcpy(version, "2.2");
    }
    char command[32];
    std::strcpy(command, "VTVADJ v");
    std::strcat(command, version);
    std::strcat(command, "\r");
    char confirmation[kIdentifyReplySize] = {};
    QueryToPrompt(job.port, command, confirmation, sizeof confirmation);
    return std::strstr(confirmation, "ELM327") != nullptr ? 1 : -4;
}

}  // namespace zentrik
