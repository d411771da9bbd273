#include "cli/link_job.h"

#include <cstdio>
#include <memory>

#include "cli/cursor_control.h"
#include "cli/event_printer.h"
#include "cli/exit_codes.h"
#include "cli/file_check.h"
#include "cli/link_bars.h"
#include "cli/link_check.h"
#include "cli/link_output.h"
#include "cli/link_run.h"
#include "cli/run_summary.h"
#include "cli/stop_signals.h"
#include "cli/stop_targets.h"
#include "cli/terminal.h"
#include "comm/link_settings.h"
#include "comm/runtime.h"
#include "comm/traffic_log.h"

namespace zentrik::cli {
namespace {

struct StopContext {
    EventPrinter* printer;
    const char* program;
    bool several;
};

void OnStopRequest(void* context, bool immediate) {
    auto* stop = static_cast<StopContext*>(context);
    if (immediate) {
        // Straight to stderr: the printer may be held by a report stuck on a
        // stalled reader, and this must not wait for it.
        std::fprintf(stderr, "\n%s: stopped at once\n", stop->program);
        return;
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s: stop requested; %s at its next check (Ctrl-C again quits at once)",
                  stop->program, stop->several ? "every job ends" : "the job ends");
    stop->printer->Notice(line);
}

int UsageError(const char* program, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
    return kExitUsage;
}

// A LINK refused before anything is opened: the engine's own message
// first, where the engine refuses it too, as a job would have shown it.
int RefuseLink(const LinkJobRequest& request, const CheckedLink& link) {
    if (link.engineRefuses) {
        if (request.json) {
            UseBinaryOutput(stdout);
        }
        EventPrinter printer(request.json ? OutputMode::kJson : OutputMode::kText, stdout, stderr,
                             false);
        printer.Text(LinkFailureText(LinkFailure::kMalformedConnection));
    }
    return UsageError(request.program, request.links.size() > 1
                                           ? "--link " + link.text + ": " + link.reason
                                           : link.reason);
}

// What the request asks that cannot be done, as a usage error; empty if none.
std::string RequestProblem(const LinkJobRequest& request, const std::vector<CheckedLink>& links,
                           const FirmwareFacts& facts) {
    if (request.wait) {
        for (const CheckedLink& link : links) {
            if (!link.Serial()) {
                return "--wait takes serial links (com|NAME:BAUD): a unit is seen coming and "
                       "going by its device";
            }
        }
    }
    // A file no format takes fails the job with the engine's own message.
    if (request.verify && facts.family != kFamilyNone && !facts.hasVersion) {
        return std::string(
                   "--verify needs a line-format firmware file, which names its version; ") +
               request.file + " is a file for the " + FamilyName(facts.family);
    }
    return std::string();
}

void RunOnWorker(void* argument) {
    static_cast<LinkRun*>(argument)->Run();
}

}  // namespace

int RunLinkJob(const LinkJobRequest& request) {
    std::vector<CheckedLink> links;
    for (const std::string& text : request.links) {
        links.push_back(CheckLink(text));
        if (!links.back().ok) {
            return RefuseLink(request, links.back());
        }
    }
    RunSettings settings(request);
    std::unique_ptr<ResultsFile> results;
    if (request.kind == JobKind::kUpdate) {
        const std::string problem = CheckInputFile(request.file);
        if (!problem.empty()) {
            return UsageError(request.program, problem);
        }
        settings.facts = ReadFirmwareFacts(request.file.c_str(), *request.product);
        const std::string refused = RequestProblem(request, links, settings.facts);
        if (!refused.empty()) {
            return UsageError(request.program, refused);
        }
        if (!request.resultsFile.empty()) {
            std::string error;
            results = ResultsFile::Open(request.resultsFile, error);
            if (!results) {
                return UsageError(request.program, error);
            }
            settings.results = results.get();
        }
    }

    logLevel = request.logLevel;
    if (request.json) {
        UseBinaryOutput(stdout);
    }
    const OutputMode mode = request.json ? OutputMode::kJson : OutputMode::kText;
    const bool several = request.links.size() > 1;
    EventPrinter printer(mode, stdout, stderr, IsTerminal(stderr) && !several);
    std::unique_ptr<LinkBars> bars;
    if (several && mode == OutputMode::kText && IsTerminal(stderr)) {
        bars.reset(new LinkBars(stderr, request.links, TerminalColumns(stderr),
                                EnableCursorControl(stderr)));
        printer.SetStatusArea(bars.get());
    }
    StopContext stopContext{&printer, request.program, several};
    StopTargets stopTargets;
    settings.stops = &stopTargets;
    StopSignals signals(stopTargets, &OnStopRequest, &stopContext);

    std::vector<std::unique_ptr<LinkOutput>> outputs;
    std::vector<std::unique_ptr<LinkRun>> runs;
    for (size_t i = 0; i < request.links.size(); ++i) {
        outputs.emplace_back(new LinkOutput(printer, mode, several ? request.links[i] : "",
                                            bars.get(), static_cast<int>(i)));
        runs.emplace_back(new LinkRun(settings, links[i], *outputs.back()));
    }
    const uint32_t start = TickCountMs();
    {
        std::vector<std::unique_ptr<Thread>> workers;
        for (auto& run : runs) {
            workers.emplace_back(new Thread(&RunOnWorker, run.get()));
        }
        for (auto& worker : workers) {
            worker->Join();
        }
    }
    const uint32_t totalMs = TickCountMs() - start;
    printer.Finish();
    if (bars) {
        printer.RefreshStatus();
        printer.SetStatusArea(nullptr);
        bars->Leave();
    }

    std::vector<int> codes;
    std::vector<LinkSummary> summaries;
    for (size_t i = 0; i < runs.size(); ++i) {
        codes.push_back(runs[i]->ExitCode());
        LinkSummary summary;
        summary.link = request.links[i];
        summary.end = runs[i]->End();
        summary.failure = outputs[i]->LastFailure();
        summary.ms = runs[i]->ElapsedMs();
        summary.units = request.wait;
        summary.finished = runs[i]->Finished();
        summary.failed = runs[i]->Failed();
        summary.unconfirmed = runs[i]->Unconfirmed();
        summaries.push_back(summary);
    }
    if (several || request.wait) {
        PrintSummary(printer, mode, summaries, totalMs);
    }
    return CombinedExitCode(codes);
}

}  // namespace zentrik::cli
