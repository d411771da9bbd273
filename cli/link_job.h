// Runs the update or read job on every LINK at once, one engine and one
// worker thread per link, and ends with one exit code. Ctrl-C asks every
// engine to stop. With --wait each link updates unit after unit as they are
// plugged in, until Ctrl-C.
#pragma once

#include "cli/link_job_request.h"

namespace zentrik::cli {

// The process's exit code (cli/exit_codes.h).
int RunLinkJob(const LinkJobRequest& request);

}  // namespace zentrik::cli
