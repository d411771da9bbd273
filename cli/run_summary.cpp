/*
 * Prints the end-of-run summary for several links. In text mode, PrintLines first makes one pass
 * to find the widest link name, the count of each LinkEnd, and the finished and failed totals. It
 * then prints a heading line and one padded line per link. In JSON mode, each link becomes its own
 * "summary" object. Either way, the units flag chooses between unit counts and the end word; in
 * text mode the first link's flag applies to every line.
 */
#include "cli/run_summary.h"

#include <algorithm>
#include <cstdio>

#include "cli/elapsed_text.h"
#include "cli/exit_codes.h"
#include "cli/json_object.h"

namespace zentrik::cli {
namespace {

std::string Padded(const std::string& text, size_t width) {
    // Shorter text is padded with blanks; longer text is returned whole, never cut.
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string Counts(int finished, int failed) {
    return std::to_string(finished) + " finished, " + std::to_string(failed) + " failed";
}

void PrintLines(EventPrinter& printer, const std::vector<LinkSummary>& links, uint32_t totalMs) {
    size_t width = 0;
    // One counter per LinkEnd, indexed by the enum's integer value.
    int ends[4] = {};
    int finished = 0;
    int failed = 0;
    // The first link's flag sets the layout for the heading and every line.
    const bool units = !links.empty() && links.front().units;
    for (const LinkSummary& link : links) {
        width = std::max(width, link.link.size());
        ++ends[static_cast<int>(link.end)];
        finished += link.finished;
        failed += link.failed;
    }
    // Example: three links give "Summary of 3 links in <elapsed>: ", and one link gives "1 link".
    std::string heading = "Summary of " + std::to_string(links.size()) +
                          (links.size() == 1 ? " link" : " links") + " in " + ElapsedText(totalMs) +
                          ": ";
    if (units) {
        heading += std::to_string(finished + failed) + " units, " + Counts(finished, failed);
    } else {
        // Kinds with a count of zero are left out. For example, two finished links and one stopped
        // link give the two counts in this order, joined by ", ".
        const LinkEnd order[] = {LinkEnd::kFinished, LinkEnd::kFailed, LinkEnd::kStopped,
                                 LinkEnd::kNotOpened};
        std::string parts;
        for (LinkEnd end : order) {
            if (ends[static_cast<int>(end)] > 0) {
                parts += (parts.empty() ? "" : ", ") + std::to_string(ends[static_cast<int>(end)]) +
                         " " + LinkEndWord(end);
            }
        }
        heading += parts;
    }
    printer.Text((heading + "\n").c_str());
    for (const LinkSummary& link : links) {
        std::string line = "  " + Padded(link.link, width) + "  ";
        // Fixed column widths of 22 and 10 keep the elapsed times aligned whenever the text is
        // shorter than the column.
        line += units ? Padded(Counts(link.finished, link.failed), 22)
                      : Padded(std::string(LinkEndWord(link.end)) +
                                   (link.unconfirmed ? " (unconfirmed)" : ""),
                               10);
        line += "  " + ElapsedText(link.ms);
        // The failure text is shown only on a line that reports a failure: any failed unit in
        // units mode, otherwise a link that did not finish.
        if (!link.failure.empty() && (units ? link.failed > 0 : link.end != LinkEnd::kFinished)) {
            line += "  " + link.failure;
        }
        printer.Text((line + "\n").c_str());
    }
}

}  // namespace

void PrintSummary(EventPrinter& printer, OutputMode mode, const std::vector<LinkSummary>& links,
                  uint32_t totalMs) {
    if (mode == OutputMode::kText) {
        PrintLines(printer, links, totalMs);
        return;
    }
    for (const LinkSummary& link : links) {
        JsonObject event("summary", link.link);
        if (link.units) {
            event.Number("units", link.finished + link.failed)
                .Number("finished", link.finished)
                .Number("failed", link.failed);
        } else {
            event.Text("outcome", LinkEndWord(link.end));
            if (link.unconfirmed) {
                event.Flag("unconfirmed", true);
            }
        }
        // The failure field is always written, even when empty; the time is given in seconds
        // derived from link.ms.
        event.Text("failure", link.failure).Seconds("seconds", link.ms);
        printer.Object(event.Done());
    }
}

}  // namespace zentrik::cli
