/*
 * Turns the adapter's version reply and the firmware file's facts into a pass or fail plus a line
 * for the person reading. The checks run in a fixed order: no reply at all, a reply naming no
 * version of the model, a file with no version, and only then the two numbers.
 */
#include "cli/version_check.h"

namespace zentrik::cli {

VersionVerdict JudgeVersion(const AdapterVersion& adapter, const FirmwareFacts& file) {
    VersionVerdict verdict;
    const std::string reply = adapter.text;
    if (reply.empty()) {
        verdict.line =
            "**Failed** Verification: the adapter did not tell its version after the "
            "update!";
    } else if (!adapter.recognised) {
        verdict.line = "**Failed** Verification: the adapter's version reply \"" + reply +
                       "\" names no version of the file's model!";
    } else if (!file.hasVersion) {
        // An 11xx file may name its model alone: the model is what there is to check.
        verdict.verified = true;
        verdict.line = "Verified: the adapter names the file's model (\"" + reply +
                       "\"); the file names no version.";
    } else if (adapter.number != file.version) {
        verdict.line = "**Failed** Verification: the adapter runs version " +
                       std::to_string(adapter.number) + " (\"" + reply + "\"), not the file's " +
                       std::to_string(file.version) + "!";
    } else {
        verdict.verified = true;
        verdict.line = "Verified: the adapter runs version " + std::to_string(adapter.number) +
                       " (\"" + reply + "\"), the file's version.";
    }
    return verdict;
}

}  // namespace zentrik::cli
