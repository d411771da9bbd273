/*
 * Run, on the link's worker, does either one job or WaitLoop. RunUnit takes a job from open to
 * close: on an update it reads the version before when recording, runs the update, and reads the
 * version after for --verify or the results file; on a read it reads the versions. It then closes
 * the link, sets the bar's note and writes the results line. WaitLoop polls for the serial device
 * to appear, lets it settle, runs a unit, counts it and waits for removal; a stop request ends it
 * at any of these waits. ExitCode comes from the failed count with --wait, or from the single
 * unit's end and open failure otherwise.
 */
#include "cli/link_run.h"

#include <utility>

#include "cli/exit_codes.h"
#include "cli/open_hint.h"
#include "cli/version_check.h"
#include "comm/link_settings.h"
#include "comm/runtime.h"
#include "devices/serial_device.h"

namespace zentrik::cli {
namespace {

// After "File download finished!" when the adapter never answered the
// file's last records: a boot loader may restart on taking them.
const char kUnconfirmedNotice[] =
    "Notice: the adapter did not confirm the last records (the file's information record); "
    "--verify reads its version after the update to be sure";
// An adapter that restarts after its update may miss the first question.
constexpr int kVersionAttempts = 3;

// The link's settings with the serial device named as it can be opened.
LinkSettings SettingsToOpen(const CheckedLink& link) {
    // A copy; only a serial link's device name is rewritten, a TCP link's settings are used as
    // parsed.
    LinkSettings settings = link.parsed.settings;
    if (link.Serial()) {
        settings.serial.device = devices::DeviceNameToOpen(settings.serial.device);
    }
    return settings;
}

}  // namespace

LinkRun::LinkRun(const RunSettings& settings, const CheckedLink& link, LinkOutput& output)
    : settings_(settings), link_(link), output_(output), engine_(*settings.request.product) {
    // The engine's reports go to output_ from here on, with output_ as the callback's userData.
    engine_.Init(&output_, &LinkOutput::Callback);
    // After Init, which would clear a stop request that came first.
    stoppable_.reset(new StopTargets::Member(*settings.stops, engine_));
}

LinkRun::~LinkRun() = default;

void LinkRun::Run() {
    const uint32_t start = TickCountMs();
    // With --wait, end_ ends up as the last unit's end; otherwise it is unit 1's.
    if (settings_.request.wait) {
        WaitLoop();
    } else {
        end_ = RunUnit(1);
    }
    // Unsigned subtraction keeps the duration right across a wrap of the tick count.
    elapsedMs_ = TickCountMs() - start;
}

int LinkRun::ExitCode() const {
    if (settings_.request.wait) {
        // With --wait only the count of failed units decides the code.
        return ExitCodeForUnits(failed_);
    }
    return ExitCodeForEnd(end_, linkFailure_);
}

LinkEnd LinkRun::RunUnit(int unit) {
    output_.StartJob();
    // Reset per unit, so the results line and Unconfirmed describe only this unit.
    lastVerdict_.clear();
    unconfirmed_ = false;
    const OpenLinkResult opened =
        engine_.OpenLink(SettingsToOpen(link_), settings_.request.file.c_str());
    if (!opened.Opened()) {
        linkFailure_ = opened.failure;
        output_.Notice(settings_.request.program, DescribeLinkFailure(opened.failure));
        // Hints are added only when the device could not be opened, not for other failures.
        if (opened.failure == LinkFailure::kCannotOpen) {
            for (const std::string& line : OpenHint(link_)) {
                output_.Notice(settings_.request.program, line);
            }
        }
        output_.EndJob(LinkEndWord(LinkEnd::kNotOpened));
        // A unit that never opened has no versions to record.
        Record(unit, LinkEnd::kNotOpened, std::string(), std::string());
        return LinkEnd::kNotOpened;
    }
    const int slot = opened.slot;
    const bool update = settings_.request.kind == JobKind::kUpdate;
    const bool recording = settings_.results != nullptr;
    std::string before;
    std::string after;
    // Kept when a stop came before the job, so such a unit ends as stopped.
    LinkEnd end = LinkEnd::kStopped;
    if (engine_.StopRequested()) {
        output_.Notice(settings_.request.program, "stopped before the job started");
    } else if (update) {
        if (recording) {
            // Only the reply text is kept for the results line.
            before = engine_.ReadAdapterVersion(slot, settings_.facts.kind).text;
        }
        const UpdateOutcome outcome = engine_.RunUpdate(slot);
        // A stop request seen after the update also shapes the end.
        end = EndOfUpdate(outcome, engine_.StopRequested());
        if (end == LinkEnd::kFinished && outcome == UpdateOutcome::kFinishedUnconfirmed) {
            SayUnconfirmed();
        }
        // A finished update whose version does not match the file ends as failed under --verify;
        // without --verify the version is only recorded.
        if (end == LinkEnd::kFinished && (settings_.request.verify || recording)) {
            const AdapterVersion version = ReadVersionAfterUpdate(slot);
            after = version.text;
            if (settings_.request.verify && !Verify(version)) {
                end = LinkEnd::kFailed;
            }
        }
    } else {
        end = EndOfRead(engine_.ReadVersions(slot));
    }
    // Reached on every path once the link opened, so the slot is always closed.
    engine_.CloseLink(slot);
    output_.EndJob(LinkEndWord(end));
    Record(unit, end, before, after);
    return end;
}

void LinkRun::SayUnconfirmed() {
    unconfirmed_ = true;
    output_.Say(kUnconfirmedNotice, JsonObject("notice", output_.Label())
                                        .Flag("unconfirmed", true)
                                        .Text("text", kUnconfirmedNotice));
}

AdapterVersion LinkRun::ReadVersionAfterUpdate(int slot) {
    AdapterVersion version;
    // Stops at the first non-empty reply; after three empty replies the last, empty one is
    // returned.
    for (int attempt = 0; attempt < kVersionAttempts && version.text[0] == '\0'; ++attempt) {
        version = engine_.ReadAdapterVersion(slot, settings_.facts.kind);
    }
    return version;
}

bool LinkRun::Verify(const AdapterVersion& version) {
    const VersionVerdict verdict = JudgeVersion(version, settings_.facts);
    JsonObject event("verify", output_.Label());
    event.Flag("verified", verdict.verified);
    // Each number is added only when it is known.
    if (settings_.facts.hasVersion) {
        event.Number("fileVersion", settings_.facts.version);
    }
    if (version.recognised) {
        event.Number("adapterVersion", version.number);
    }
    event.Text("reply", version.text).Text("text", verdict.line);
    output_.Say(verdict.line, event);
    // Record uses this as the detail of a finished unit.
    lastVerdict_ = verdict.line;
    return verdict.verified;
}

void LinkRun::Record(int unit, LinkEnd end, const std::string& before, const std::string& after) {
    if (settings_.results == nullptr) {
        return;
    }
    UnitRecord record;
    record.link = link_.text;
    record.unit = unit;
    record.versionBefore = before;
    record.versionAfter = after;
    record.outcome = LinkEndWord(end);
    // A finished unit's detail is its verification line, empty without --verify; any other unit's
    // is its last failure text.
    record.detail = end == LinkEnd::kFinished ? lastVerdict_ : output_.LastFailure();
    // The notice is given once per link however many writes fail.
    if (!settings_.results->Add(record) && !resultsFailed_) {
        resultsFailed_ = true;
        output_.Notice(settings_.request.program, "cannot write to the results file");
    }
}

bool LinkRun::WaitForDevice(const std::string& device, bool present) {
    // The device is polled every kDevicePollMs; WaitForStop returning true means a stop came
    // during the pause.
    while (devices::SerialDevicePresent(device) != present) {
        if (settings_.stops->WaitForStop(devices::kDevicePollMs)) {
            return false;
        }
    }
    // Covers a stop that came just as the device reached the wanted state.
    return !settings_.stops->Requested();
}

void LinkRun::SayUnitEnd(int unit) {
    // A finished unit shows no failure, even if an earlier text matched the head.
    const std::string failure = end_ == LinkEnd::kFinished ? "" : output_.LastFailure();
    std::string line = "Unit " + std::to_string(unit) + " " + LinkEndWord(end_);
    if (!failure.empty()) {
        line += ": " + failure;
    }
    // The counts already include this unit, since WaitLoop counts it before calling here.
    line += " (so far " + std::to_string(finished_) + " finished, " + std::to_string(failed_) +
            " failed)";
    output_.Say(line, JsonObject("unit", output_.Label())
                          .Number("unit", unit)
                          .Text("outcome", LinkEndWord(end_))
                          .Text("failure", failure)
                          .Number("finished", finished_)
                          .Number("failed", failed_));
}

void LinkRun::WaitLoop() {
    const std::string& device = link_.parsed.address;
    for (int unit = 1;; ++unit) {
        output_.SetNote("plug in");
        output_.Say("Waiting for unit " + std::to_string(unit) + " on " + device + " ...",
                    JsonObject("waiting", output_.Label()).Number("unit", unit));
        // The device is given kDeviceSettleMs after it appears; a stop during that pause ends the
        // loop without running the unit.
        if (!WaitForDevice(device, true) ||
            settings_.stops->WaitForStop(devices::kDeviceSettleMs)) {
            return;
        }
        end_ = RunUnit(unit);
        if (end_ == LinkEnd::kFinished) {
            ++finished_;
        } else {
            ++failed_;
        }
        SayUnitEnd(unit);
        // After a stop the loop ends without waiting for the unit to be removed.
        if (settings_.stops->Requested()) {
            return;
        }
        output_.Say("Remove unit " + std::to_string(unit) + " to go on with the next",
                    JsonObject("remove", output_.Label()).Number("unit", unit));
        // Waiting for removal keeps the same unit from being updated again as the next one.
        if (!WaitForDevice(device, false)) {
            return;
        }
    }
}

}  // namespace zentrik::cli
