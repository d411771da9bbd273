// The engine object: the table of 256 link slots, the stop request, and the
// two jobs, update and read-versions, of one product line. Everything it has
// to say goes through the callback; how an operation ended is also its
// result. Several engines may run jobs at once, one job per engine.
#pragma once

#include <memory>

#include "comm/link_settings.h"
#include "comm/port.h"
#include "comm/runtime.h"
#include "engine/adapter_version.h"
#include "engine/command_link.h"
#include "engine/device_kind.h"
#include "engine/engine_callback.h"
#include "engine/job_outcome.h"
#include "engine/product_line.h"

namespace zentrik {

struct PortSlot {
    std::unique_ptr<Port> port;         // null: slot free
    std::unique_ptr<CommandLink> link;  // the command channel's view of port
    char firmwarePath[1024] = {};
};

class UpdateEngine : public StopSource {
  public:
    static constexpr int kSlotCount = 256;

    explicit UpdateEngine(const ProductLine& product = MainProductLine());
    virtual ~UpdateEngine();
    UpdateEngine(const UpdateEngine&) = delete;
    UpdateEngine& operator=(const UpdateEngine&) = delete;

    // Sets the callback and clears a stop request, so that jobs may run
    // again after a stop.
    virtual void Init(void* userData, EngineCallback callback);
    // "com|NAME:BAUD" or "tcp|IP:PORT": a slot, or why not (after its
    // failure text).
    virtual OpenLinkResult OpenLink(const char* connection, const char* firmwarePath);
    // The same for a link already parsed (and checked) by the caller.
    OpenLinkResult OpenLink(const LinkSettings& settings, const char* firmwarePath);
    virtual void CloseLink(int slot);
    virtual UpdateOutcome RunUpdate(int slot);
    // The version texts it showed (none on a line without the Read job),
    // and whether a stop was asked for.
    virtual ReadOutcome ReadVersions(int slot);
    // Asks the adapter on the slot for its firmware version, as the version
    // gate of kind reads it; reports nothing.
    AdapterVersion ReadAdapterVersion(int slot, DeviceKind kind);

    // Asks the running download to end at its next record, as a failure;
    // holds until the next Init. Safe from any thread.
    void RequestStop();
    bool StopRequested() const override;

    // Puts an already open port into the first free slot, as OpenLink does
    // with the transports it builds (the in-process simulated adapter).
    OpenLinkResult AdoptPort(std::unique_ptr<Port> port, const char* firmwarePath);

    // How long a reply given up on may still arrive, for links opened from
    // now on. Links that are never Bluetooth may choose less; tests do.
    void SetLateReplyHorizon(int ms) { lateReplyHorizonMs_ = ms; }

  private:
    int FindFreeSlot() const;
    CommandLink* SlotLink(int slot) const;
    OpenLinkResult FillSlot(int slot, std::unique_ptr<Port> port, const char* firmwarePath);
    // Reports the failure's text.
    OpenLinkResult Refuse(LinkFailure failure);

    const ProductLine& product_;
    Reporter reporter_;
    PortSlot slots_[kSlotCount];
    mutable Lock stopLock_;
    bool stopRequested_ = false;
    // The adapter kind the last job identified; the older line's version
    // adjustment uses it when a job's adapter was in its boot loader.
    DeviceKind adapterKind_ = kKindKelo03;
    int lateReplyHorizonMs_ = kLateReplyHorizonMs;
};

}  // namespace zentrik
