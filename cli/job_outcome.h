// The exit codes that follow from how the engine's operations ended.
#pragma once

#include "engine/job_outcome.h"

namespace zentrik::cli {

enum class JobKind { kUpdate, kReadVersions };

// Exit code and one line for stderr when OpenLink gave no slot.
int ExitCodeForLinkFailure(LinkFailure failure);
const char* DescribeLinkFailure(LinkFailure failure);

// 0 when the job did what it is for and no stop was requested, else 1. A
// stopped run never counts as a success, even when the last record got
// through before the stop was seen: the person asked for it to end.
int ExitCodeAfterUpdate(UpdateOutcome outcome, bool stopRequested);
int ExitCodeAfterRead(int versionsShown, bool stopRequested);

}  // namespace zentrik::cli
