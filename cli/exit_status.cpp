/*
 * Turns the engine's link failures and job outcomes into LinkEnd values, words and exit codes, and
 * folds the codes of several links into one. A job's outcome first becomes a LinkEnd through
 * EndOfUpdate or EndOfRead. ExitCodeForEnd then maps that end, and it consults
 * ExitCodeForLinkFailure only for a link that never opened. Each switch returns early for the
 * cases with their own answer and lets the rest fall through to one shared return after the
 * switch.
 */
#include "cli/exit_status.h"

#include <algorithm>

#include "cli/exit_codes.h"

namespace zentrik::cli {

// Only a malformed connection or a too-long path gives the usage code, since the command line
// itself was at fault. Every other failure, kNone included, gives kExitLinkFailed.
int ExitCodeForLinkFailure(LinkFailure failure) {
    switch (failure) {
        case LinkFailure::kMalformedConnection:
        case LinkFailure::kPathTooLong:
            return kExitUsage;
        case LinkFailure::kNone:
        case LinkFailure::kNoFreeSlot:
        case LinkFailure::kCannotOpen:
            break;
    }
    return kExitLinkFailed;
}

const char* DescribeLinkFailure(LinkFailure failure) {
    switch (failure) {
        case LinkFailure::kMalformedConnection:
            return "LINK was refused as malformed";
        case LinkFailure::kPathTooLong:
            return "FILE's path is too long for a link slot";
        case LinkFailure::kNoFreeSlot:
            return "no link slot is free";
        case LinkFailure::kNone:
        case LinkFailure::kCannotOpen:
            break;
    }
    return "the link could not be opened";
}

const char* LinkEndWord(LinkEnd end) {
    switch (end) {
        case LinkEnd::kFinished:
            return "finished";
        case LinkEnd::kFailed:
            break;
        case LinkEnd::kStopped:
            return "stopped";
        case LinkEnd::kNotOpened:
            return "not opened";
    }
    return "failed";
}

LinkEnd EndOfUpdate(UpdateOutcome outcome, bool stopRequested) {
    // Example: kFinished with stopRequested true gives kStopped, while kFailed with a stop
    // requested stays kFailed, so a failure is never relabelled as a stop.
    if (stopRequested || outcome == UpdateOutcome::kStopped) {
        return outcome == UpdateOutcome::kFailed ? LinkEnd::kFailed : LinkEnd::kStopped;
    }
    return Finished(outcome) ? LinkEnd::kFinished : LinkEnd::kFailed;
}

LinkEnd EndOfRead(ReadOutcome outcome) {
    // Zero (or fewer) versions shown counts as failed even when the read was stopped; only a read
    // that showed something can end as stopped or finished.
    if (outcome.versionsShown <= 0) {
        return LinkEnd::kFailed;
    }
    return outcome.stopped ? LinkEnd::kStopped : LinkEnd::kFinished;
}

int ExitCodeForEnd(LinkEnd end, LinkFailure failure) {
    switch (end) {
        case LinkEnd::kFinished:
            return kExitSuccess;
        case LinkEnd::kNotOpened:
            return ExitCodeForLinkFailure(failure);
        case LinkEnd::kFailed:
        case LinkEnd::kStopped:
            break;
    }
    return kExitJobFailed;
}

int ExitCodeForUnits(int failedUnits) {
    return failedUnits > 0 ? kExitJobFailed : kExitSuccess;
}

int CombinedExitCode(const std::vector<int>& codes) {
    // The list is the order of precedence, not numeric order. Example: codes {0, 3, 1} give 1, and
    // only an all-zero or empty vector gives success.
    const int order[] = {kExitUsage, kExitJobFailed, kExitLinkFailed};
    for (int code : order) {
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
            return code;
        }
    }
    return kExitSuccess;
}

}  // namespace zentrik::cli
