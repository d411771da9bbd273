// One link's part of a run, on a worker thread of its own with an engine of
// its own: open the link, run the job, verify, close; with --wait, one unit
// after another as they are plugged in, until a stop is requested.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cli/exit_status.h"
#include "cli/link_check.h"
#include "cli/link_job_request.h"
#include "cli/link_output.h"
#include "cli/results_file.h"
#include "cli/stop_targets.h"
#include "engine/firmware_facts.h"
#include "engine/update_engine.h"

namespace zentrik::cli {

// What every link of a run shares: the request and what was found out
// before any link was opened.
struct RunSettings {
    explicit RunSettings(const LinkJobRequest& request) : request(request) {}
    const LinkJobRequest& request;
    FirmwareFacts facts;             // update: the file, read before the run
    ResultsFile* results = nullptr;  // null: no results file
    StopTargets* stops = nullptr;    // reaches every link's engine
};

class LinkRun {
  public:
    LinkRun(const RunSettings& settings, const CheckedLink& link, LinkOutput& output);
    ~LinkRun();
    LinkRun(const LinkRun&) = delete;
    LinkRun& operator=(const LinkRun&) = delete;

    // The worker's body.
    void Run();

    // After Run.
    LinkEnd End() const { return end_; }
    uint32_t ElapsedMs() const { return elapsedMs_; }
    int Finished() const { return finished_; }  // units, with --wait
    int Failed() const { return failed_; }
    // Its last update finished without the adapter confirming the last records.
    bool Unconfirmed() const { return unconfirmed_; }
    // This link's share of the exit code (cli/exit_codes.h).
    int ExitCode() const;

  private:
    // One job from open to close; counts it and writes its results line.
    LinkEnd RunUnit(int unit);
    void WaitLoop();
    // The unit's outcome and the running counts.
    void SayUnitEnd(int unit);
    // Waits until the device is there (present) or gone; false on a stop.
    bool WaitForDevice(const std::string& device, bool present);
    void SayUnconfirmed();
    AdapterVersion ReadVersionAfterUpdate(int slot);
    // Says whether version is the file's; true when it is.
    bool Verify(const AdapterVersion& version);
    void Record(int unit, LinkEnd end, const std::string& before, const std::string& after);

    const RunSettings& settings_;
    const CheckedLink& link_;
    LinkOutput& output_;
    UpdateEngine engine_;
    std::unique_ptr<StopTargets::Member> stoppable_;

    LinkEnd end_ = LinkEnd::kNotOpened;
    LinkFailure linkFailure_ = LinkFailure::kNone;  // why, for kNotOpened
    uint32_t elapsedMs_ = 0;
    int finished_ = 0;
    int failed_ = 0;
    std::string lastVerdict_;  // the unit's verification line, if any
    bool resultsFailed_ = false;
    bool unconfirmed_ = false;
};

}  // namespace zentrik::cli
