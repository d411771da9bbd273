// Runs one update or read job over a LINK, as the window does: the link is
// opened on the calling thread, the job runs on a worker thread, and
// Ctrl-C asks the engine to stop.
#pragma once

#include <string>

#include "cli/job_outcome.h"
#include "engine/product_line.h"

namespace zentrik::cli {

struct LinkJobRequest {
    const char* program = "";  // prefix of the tool's own stderr lines
    JobKind kind = JobKind::kUpdate;
    std::string link;
    std::string file;  // update only
    bool json = false;
    int logLevel = 0;
    const ProductLine* line = &MainProductLine();  // the product line the tool serves
};

// The process's exit code (cli/exit_codes.h).
int RunLinkJob(const LinkJobRequest& request);

}  // namespace zentrik::cli
