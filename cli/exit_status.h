// How a link's job ended, and the exit codes that follow from it: the one
// place where the engine's outcomes become exit codes (cli/exit_codes.h).
#pragma once

#include <vector>

#include "engine/job_outcome.h"

namespace zentrik::cli {

enum class LinkEnd { kFinished, kFailed, kStopped, kNotOpened };
// "finished", "failed", "stopped", "not opened".
const char* LinkEndWord(LinkEnd end);

// Exit code and one line for stderr when OpenLink gave no slot.
int ExitCodeForLinkFailure(LinkFailure failure);
const char* DescribeLinkFailure(LinkFailure failure);

// A run that was asked to stop never counts as finished, even when its last
// record got through before the stop was seen: the person asked for it to end.
LinkEnd EndOfUpdate(UpdateOutcome outcome, bool stopRequested);
LinkEnd EndOfRead(ReadOutcome outcome);

// 0 finished; 1 failed or stopped; not opened: as the link failure says.
int ExitCodeForEnd(LinkEnd end, LinkFailure failure);
// The plug-in loop (--wait): 1 when any unit failed.
int ExitCodeForUnits(int failedUnits);

// One exit code for the run from those of its links: a usage error before
// all, then a failed (or stopped) job, then a link that could not be opened.
int CombinedExitCode(const std::vector<int>& codes);

}  // namespace zentrik::cli
