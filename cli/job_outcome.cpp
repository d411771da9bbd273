/*
 * Turns link failures and job results straight into exit codes. A link failure gives the usage or
 * link-failed code and a one-line description. An update or a version read gives success only when
 * it completed and no stop was requested.
 */
#include "cli/job_outcome.h"

#include "cli/exit_codes.h"

namespace zentrik::cli {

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

int ExitCodeAfterUpdate(UpdateOutcome outcome, bool stopRequested) {
    // Any stop request gives 1, even with kFinished, and every outcome other than kFinished gives
    // 1.
    return outcome == UpdateOutcome::kFinished && !stopRequested ? kExitSuccess : kExitJobFailed;
}

int ExitCodeAfterRead(int versionsShown, bool stopRequested) {
    // Example: 3 versions shown with a stop request gives 1, and 0 versions without one also gives
    // 1.
    return versionsShown > 0 && !stopRequested ? kExitSuccess : kExitJobFailed;
}

}  // namespace zentrik::cli
