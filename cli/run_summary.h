// The end of a run of several links (or of the plug-in loop): how each link
// ended, its last failure text and its time, as lines or JSON objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/event_printer.h"
#include "cli/exit_status.h"

namespace zentrik::cli {

struct LinkSummary {
    std::string link;
    LinkEnd end = LinkEnd::kFailed;  // of its last job
    std::string failure;             // the last failure text; empty if none
    uint32_t ms = 0;
    bool units = false;  // --wait: the counts below tell more than the end
    int finished = 0;
    int failed = 0;
    bool unconfirmed = false;  // finished, but the adapter never confirmed its last records
};

// Text: a heading line and one aligned line per link. JSON: one
// {"type":"summary",...} object per link.
void PrintSummary(EventPrinter& printer, OutputMode mode, const std::vector<LinkSummary>& links,
                  uint32_t totalMs);

}  // namespace zentrik::cli
