// What the tools ask of a run on links: the job, the links, the file and
// the options that shape it.
#pragma once

#include <string>
#include <vector>

#include "engine/job_outcome.h"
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

}  // namespace zentrik::cli
