// How a link's job ended, and the exit codes that follow from it.
#pragma once

#include "engine/job_outcome.h"

namespace zentrik::cli {

enum class JobKind { kUpdate, kReadVersions };

enum class LinkEnd { kFinished, kFailed, kStopped, kNotOpened };
// "finished", "failed", "stopped", "not opened".
const char* LinkEndWord(LinkEnd end);

// Exit code and one line for stderr when OpenLink gave no slot.
int ExitCodeForLinkFailure(LinkFailure failure);
const char* DescribeLinkFailure(LinkFailure failure);

// A run that was asked to stop never counts as finished, even when its last
// record got through before the stop was seen: the person asked for it to end.
LinkEnd EndOfUpdate(UpdateOutcome outcome, bool stopRequested);
LinkEnd EndOfRead(int versionsShown, bool stopRequested);

// 0 finished; 1 failed or stopped; not opened: as the link failure says.
int ExitCodeForEnd(LinkEnd end, LinkFailure failure);

}  // namespace zentrik::cli
