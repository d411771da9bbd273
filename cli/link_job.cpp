#include "cli/link_job.h"

#include <cstdio>

#include "cli/event_printer.h"
#include "cli/exit_codes.h"
#include "cli/file_check.h"
#include "cli/link_check.h"
#include "cli/stop_signals.h"
#include "cli/stop_targets.h"
#include "cli/terminal.h"
#include "comm/runtime.h"
#include "comm/traffic_log.h"
#include "engine/update_engine.h"

namespace zentrik::cli {
namespace {

struct StopContext {
    EventPrinter* printer;
    const char* program;
};

void OnStopRequest(void* context, bool immediate) {
    auto* stop = static_cast<StopContext*>(context);
    if (immediate) {
        // Straight to stderr: the printer may be held by a report stuck on a
        // stalled reader, and this must not wait for it.
        std::fprintf(stderr, "\n%s: stopped at once\n", stop->program);
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "%s: stop requested; the job ends at its next check (Ctrl-C again quits at once)",
                  stop->program);
    stop->printer->Notice(line);
}

struct WorkerArgs {
    UpdateEngine* engine;
    int slot;
    JobKind kind;
    // What the job gave, read after the worker has ended.
    UpdateOutcome outcome = UpdateOutcome::kFailed;
    int versionsShown = 0;
};

void RunOnWorker(void* argument) {
    auto* args = static_cast<WorkerArgs*>(argument);
    if (args->kind == JobKind::kUpdate) {
        args->outcome = args->engine->RunUpdate(args->slot);
    } else {
        args->versionsShown = args->engine->ReadVersions(args->slot);
    }
    args->engine->CloseLink(args->slot);
}

int UsageError(const char* program, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
    return kExitUsage;
}

}  // namespace

int RunLinkJob(const LinkJobRequest& request) {
    const LinkCheck link = CheckLink(request.link);
    if (!link.ok && !link.engineRefuses) {
        return UsageError(request.program, link.reason);
    }
    if (request.kind == JobKind::kUpdate) {
        const std::string problem = CheckInputFile(request.file);
        if (!problem.empty()) {
            return UsageError(request.program, problem);
        }
    }

    logLevel = request.logLevel;
    if (request.json) {
        UseBinaryOutput(stdout);
    }
    EventPrinter printer(request.json ? OutputMode::kJson : OutputMode::kText, stdout, stderr,
                         IsTerminal(stderr));
    StopContext stopContext{&printer, request.program};
    StopTargets stopTargets;
    StopSignals signals(stopTargets, &OnStopRequest, &stopContext);

    // Made after the printer it reports to, so it is gone before the printer.
    UpdateEngine engine(*request.line);
    engine.Init(&printer, &EventPrinter::Callback);
    const StopTargets::Member stoppable(stopTargets, engine);
    // A malformed LINK still goes to the engine, which touches no device for
    // it, so its own message stays in the output.
    const OpenLinkResult opened = engine.OpenLink(request.link.c_str(), request.file.c_str());
    if (!opened.Opened()) {
        if (!link.ok) {
            return UsageError(request.program, link.reason);
        }
        const int exitCode = ExitCodeForLinkFailure(opened.failure);
        if (exitCode == kExitUsage) {
            return UsageError(request.program, DescribeLinkFailure(opened.failure));
        }
        std::fprintf(stderr, "%s: %s\n", request.program, DescribeLinkFailure(opened.failure));
        return exitCode;
    }
    if (engine.StopRequested()) {
        engine.CloseLink(opened.slot);
        std::fprintf(stderr, "%s: stopped before the job started\n", request.program);
        return kExitJobFailed;
    }

    WorkerArgs args{&engine, opened.slot, request.kind};
    {
        Thread worker(&RunOnWorker, &args);
        worker.Join();
    }
    printer.Finish();
    const bool stopped = engine.StopRequested();
    return request.kind == JobKind::kUpdate ? ExitCodeAfterUpdate(args.outcome, stopped)
                                            : ExitCodeAfterRead(args.versionsShown, stopped);
}

}  // namespace zentrik::cli
