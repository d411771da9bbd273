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
std::string RequestProblem(const LinkJobRequest& request, const std::vector<CheckedLink>& links) {
    if (request.wait) {
        for (const CheckedLink& link : links) {
            if (!link.Serial()) {
                return "--wait takes serial links (com|NAME:BAUD): a unit is seen coming and "
                       "going by its device";
            }
        }
    }
    return std::string();
}

void RunOnWorker(void* argument) {
    static_cast<LinkRun*>(argument)->Run();
}

// Returned by the steps before the run when it may go on.
constexpr int kGoOn = -1;

// Every LINK checked before anything is opened: kGoOn, or the exit code of
// the first refused.
int CheckLinks(const LinkJobRequest& request, std::vector<CheckedLink>& links) {
    for (const std::string& text : request.links) {
        links.push_back(CheckLink(text));
        if (!links.back().ok) {
            return RefuseLink(request, links.back());
        }
    }
    return kGoOn;
}

// An update's FILE, what it says, what the request asks of it and the
// results file: kGoOn, or a usage error's exit code.
int PrepareUpdate(const LinkJobRequest& request, const std::vector<CheckedLink>& links,
                  RunSettings& settings, std::unique_ptr<ResultsFile>& results) {
    const std::string problem = CheckInputFile(request.file);
    if (!problem.empty()) {
        return UsageError(request.program, problem);
    }
    settings.facts = ReadFirmwareFacts(request.file.c_str(), *request.product);
    const std::string refused = RequestProblem(request, links);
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
    return kGoOn;
}

// Where a run's reports go: the printer, and with several links in text on
// a terminal a bar for each below the texts.
struct RunScreen {
    explicit RunScreen(const LinkJobRequest& request)
        : mode(request.json ? OutputMode::kJson : OutputMode::kText),
          several(request.links.size() > 1),
          printer(mode, stdout, stderr, IsTerminal(stderr) && !several) {
        if (several && mode == OutputMode::kText && IsTerminal(stderr)) {
            bars.reset(new LinkBars(stderr, request.links, TerminalColumns(stderr),
                                    EnableCursorControl(stderr)));
            printer.SetStatusArea(bars.get());
        }
    }
    // Leaves the bars' last state on the screen.
    void Finish() {
        printer.Finish();
        if (bars) {
            printer.RefreshStatus();
            printer.SetStatusArea(nullptr);
            bars->Leave();
        }
    }

    const OutputMode mode;
    const bool several;
    EventPrinter printer;
    std::unique_ptr<LinkBars> bars;
};

// Every link on a worker of its own, side by side; how long they took.
uint32_t RunSideBySide(const std::vector<std::unique_ptr<LinkRun>>& runs) {
    const uint32_t start = TickCountMs();
    std::vector<std::unique_ptr<Thread>> workers;
    for (const auto& run : runs) {
        workers.emplace_back(new Thread(&RunOnWorker, run.get()));
    }
    for (auto& worker : workers) {
        worker->Join();
    }
    return TickCountMs() - start;
}

// The summary (several links, or --wait) and the run's one exit code.
int EndRun(const LinkJobRequest& request, RunScreen& screen,
           const std::vector<std::unique_ptr<LinkRun>>& runs,
           const std::vector<std::unique_ptr<LinkOutput>>& outputs, uint32_t totalMs) {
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
    if (screen.several || request.wait) {
        PrintSummary(screen.printer, screen.mode, summaries, totalMs);
    }
    return CombinedExitCode(codes);
}

}  // namespace

int RunLinkJob(const LinkJobRequest& request) {
    std::vector<CheckedLink> links;
    RunSettings settings(request);
    std::unique_ptr<ResultsFile> results;
    int refused = CheckLinks(request, links);
    if (refused == kGoOn && request.kind == JobKind::kUpdate) {
        refused = PrepareUpdate(request, links, settings, results);
    }
    if (refused != kGoOn) {
        return refused;
    }

    logLevel = request.logLevel;
    if (request.json) {
        UseBinaryOutput(stdout);
    }
    RunScreen screen(request);
    StopContext stopContext{&screen.printer, request.program, screen.several};
    StopTargets stopTargets;
    settings.stops = &stopTargets;
    StopSignals signals(stopTargets, &OnStopRequest, &stopContext);

    std::vector<std::unique_ptr<LinkOutput>> outputs;
    std::vector<std::unique_ptr<LinkRun>> runs;
    for (size_t i = 0; i < links.size(); ++i) {
        outputs.emplace_back(new LinkOutput(screen.printer, screen.mode,
                                            screen.several ? links[i].text : "", screen.bars.get(),
                                            static_cast<int>(i)));
        runs.emplace_back(new LinkRun(settings, links[i], *outputs.back()));
    }
    const uint32_t totalMs = RunSideBySide(runs);
    screen.Finish();
    return EndRun(request, screen, runs, outputs, totalMs);
}

}  // namespace zentrik::cli
