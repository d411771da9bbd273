#include "cli/job_outcome.h"

#include <cstring>

#include "cli/exit_codes.h"

namespace zentrik::cli {
namespace {

const char kFinished[] = "File download finished!\r\n";
const char kDeviceVersion[] = "device version:";
const char kAdapterVersion[] = "Adapter version:";
const char kParameterError[] = "**Failed** Port parameter error!\r\n";

template <std::size_t N>
bool StartsWith(const char* text, const char (&prefix)[N]) {
    return std::strncmp(text, prefix, N - 1) == 0;
}

}  // namespace

void JobOutcome::Note(const char* text) {
    if (std::strcmp(text, kFinished) == 0) {
        downloadFinished_ = true;
    } else if (StartsWith(text, kDeviceVersion) || StartsWith(text, kAdapterVersion)) {
        versionShown_ = true;
    } else if (std::strcmp(text, kParameterError) == 0) {
        parameterError_ = true;
    }
}

int ExitCodeAfterJob(JobKind kind, const JobOutcome& outcome, bool stopRequested) {
    // A stopped run never counts as a success, even when the last record got
    // through before the stop was seen: the person asked for it to end.
    if (stopRequested) {
        return kExitJobFailed;
    }
    const bool done =
        kind == JobKind::kUpdate ? outcome.DownloadFinished() : outcome.VersionShown();
    return done ? kExitSuccess : kExitJobFailed;
}

}  // namespace zentrik::cli
