/*
 * Manages a fixed table of link slots and runs jobs on them. Both OpenLink forms and AdoptPort
 * take the first free slot and refuse a path too long for it. FillSlot then pairs the port with a
 * CommandLink and stores the path, and every refusal reports its text first. Jobs find their link
 * by slot number and run with the engine's reporter and product line. They see stop requests
 * through the StopSource override, guarded by stopLock_.
 */
#include "engine/update_engine.h"

#include <cstring>
#include <string>
#include <utility>

#include "comm/link_settings.h"
#include "comm/open_port.h"
#include "engine/job.h"
#include "engine/update_job.h"

namespace zentrik {
namespace {

constexpr int kOpenAttempts = 3;

const char kPortOpened[] = "Port is opened!\r\n";

// A cut path could name another file, so a path that does not fit is refused.
bool PathFits(const char* path) {
    // Strict less-than leaves room for the NUL: with 1024 bytes, paths up to 1023 characters fit.
    return std::strlen(path) < sizeof PortSlot().firmwarePath;
}

}  // namespace

UpdateEngine::UpdateEngine(const ProductLine& product) : product_(product) {}

UpdateEngine::~UpdateEngine() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CloseLink(slot);
    }
}

void UpdateEngine::Init(void* userData, EngineCallback callback) {
    reporter_.userData = userData;
    reporter_.callback = callback;
    LockGuard hold(stopLock_);
    stopRequested_ = false;
}

void UpdateEngine::RequestStop() {
    LockGuard hold(stopLock_);
    stopRequested_ = true;
}

bool UpdateEngine::StopRequested() const {
    LockGuard hold(stopLock_);
    return stopRequested_;
}

int UpdateEngine::FindFreeSlot() const {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A slot counts as free when it holds no port.
        if (!slots_[slot].port) {
            return slot;
        }
    }
    return -1;
}

OpenLinkResult UpdateEngine::FillSlot(int slot, std::unique_ptr<Port> port,
                                      const char* firmwarePath) {
    slots_[slot].port = std::move(port);
    // Built after the move, since the link refers to the port now owned by the slot.
    slots_[slot].link = std::make_unique<CommandLink>(*slots_[slot].port, this);
    // Copied at open time, so SetLateReplyHorizon only changes links opened afterwards.
    slots_[slot].link->lateReplyHorizonMs = lateReplyHorizonMs_;
    // PathFits has already bounded the length, so the copy with its NUL fits.
    std::memcpy(slots_[slot].firmwarePath, firmwarePath, std::strlen(firmwarePath) + 1);
    reporter_.Text(kPortOpened);
    OpenLinkResult result;
    result.slot = slot;
    return result;
}

OpenLinkResult UpdateEngine::Refuse(LinkFailure failure) {
    reporter_.Text(LinkFailureText(failure));
    OpenLinkResult result;
    result.failure = failure;
    return result;
}

OpenLinkResult UpdateEngine::OpenLink(const char* connection, const char* firmwarePath) {
    // Checked before parsing, so a full table is reported even for a malformed string.
    if (FindFreeSlot() < 0) {
        return Refuse(LinkFailure::kNoFreeSlot);
    }
    const ParsedLink link = ParseConnectionString(connection != nullptr ? connection : "");
    if (link.syntax != LinkSyntax::kOk) {
        return Refuse(LinkFailure::kMalformedConnection);
    }
    return OpenLink(link.settings, firmwarePath);
}

OpenLinkResult UpdateEngine::OpenLink(const LinkSettings& settings, const char* firmwarePath) {
    const int slot = FindFreeSlot();
    if (slot < 0) {
        return Refuse(LinkFailure::kNoFreeSlot);
    }
    firmwarePath = firmwarePath != nullptr ? firmwarePath : "";
    if (!PathFits(firmwarePath)) {
        return Refuse(LinkFailure::kPathTooLong);
    }
    OpenedPort opened = OpenPort(settings, kOpenAttempts);
    if (opened.port) {
        return FillSlot(slot, std::move(opened.port), firmwarePath);
    }
    return Refuse(LinkFailure::kCannotOpen);
}

OpenLinkResult UpdateEngine::AdoptPort(std::unique_ptr<Port> port, const char* firmwarePath) {
    int slot = FindFreeSlot();
    if (slot < 0) {
        return Refuse(LinkFailure::kNoFreeSlot);
    }
    firmwarePath = firmwarePath != nullptr ? firmwarePath : "";
    if (!PathFits(firmwarePath)) {
        return Refuse(LinkFailure::kPathTooLong);
    }
    return FillSlot(slot, std::move(port), firmwarePath);
}

void UpdateEngine::CloseLink(int slot) {
    // Out-of-range numbers are ignored, and closing a free slot changes nothing.
    if (slot >= 0 && slot < kSlotCount) {
        // The link goes first because it holds a reference to the port.
        slots_[slot].link.reset();
        slots_[slot].port.reset();
    }
}

CommandLink* UpdateEngine::SlotLink(int slot) const {
    // Null for an out-of-range or free slot, which the jobs below treat as no link.
    return slot >= 0 && slot < kSlotCount ? slots_[slot].link.get() : nullptr;
}

UpdateOutcome UpdateEngine::RunUpdate(int slot) {
    CommandLink* port = SlotLink(slot);
    if (port == nullptr) {
        return UpdateOutcome::kFailed;
    }
    Job job(*port, reporter_, product_, this);
    // The kind goes in and comes back out, so the next job starts from what this one identified.
    job.adapterKind = adapterKind_;
    const UpdateOutcome outcome = RunUpdateJob(job, slots_[slot].firmwarePath);
    adapterKind_ = job.adapterKind;
    return outcome;
}

ReadOutcome UpdateEngine::ReadVersions(int slot) {
    ReadOutcome outcome;
    CommandLink* port = SlotLink(slot);
    if (port != nullptr) {
        Job job(*port, reporter_, product_, this);
        outcome.versionsShown = RunReadJob(job);
    }
    outcome.stopped = StopRequested();
    return outcome;
}

AdapterVersion UpdateEngine::ReadAdapterVersion(int slot, DeviceKind kind) {
    CommandLink* port = SlotLink(slot);
    if (port == nullptr) {
        return AdapterVersion();
    }
    // A default-built Reporter, not the engine's, so the callback set by Init is not used.
    Job job(*port, Reporter(), product_, this);
    return zentrik::ReadAdapterVersion(job, kind);
}

}  // namespace zentrik
