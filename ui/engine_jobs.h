// Every call the window makes into the engine, in one place.
#pragma once

#include "engine/engine_callback.h"
#include "engine/job_outcome.h"

namespace zentrik::ui {

// Once, while the window initialises.
void InitEngine(void* window, EngineCallback callback);

// On the job's worker thread: a link can take several connect time-outs to
// open or fail. Slot index, or -1 after the engine has reported why.
int OpenJobLink(const char* connection, const char* firmwarePath);

// On the worker thread: the job on the opened slot, then the link is closed.
// Outcomes reach the window only through the callback.
void RunJobAndCloseLink(JobKind kind, int slot);

// Download loops end at their next record; holds until the engine is set up again.
void RequestEngineStop();

}  // namespace zentrik::ui
