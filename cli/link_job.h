// Runs the update or read job on every LINK at once, one engine and one
// worker thread per link, and ends with one exit code. Ctrl-C asks every
// engine to stop. With --wait each link updates unit after unit as they are
// plugged in, until Ctrl-C.
#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "engine/product_line.h"

namespace zentrik::cli {

struct LinkJobRequest {
    const char* program = "";  // prefix of the tool's own stderr lines
    JobKind kind = JobKind::kUpdate;
    std::vector<std::string> links;
    std::string file;  // update only
    bool json = false;
    int logLevel = 0;
    bool verify = false;                              // update only
    bool wait = false;                                // update only
    std::string resultsFile;                          // update only; empty: none
    const ProductLine* product = &MainProductLine();  // the product line the tool serves
};

// The process's exit code (cli/exit_codes.h).
int RunLinkJob(const LinkJobRequest& request);

}  // namespace zentrik::cli
