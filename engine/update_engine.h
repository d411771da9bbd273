// The engine object: the table of 256 link slots and the two jobs, update
// and read-versions. Everything it has to say goes through the callback.
#pragma once

#include <memory>

#include "comm/port.h"
#include "engine/device_table.h"
#include "engine/engine_callback.h"

namespace zentrik {

struct PortSlot {
    std::unique_ptr<Port> port;  // null: slot free
    char firmwarePath[1024] = {};
};

class UpdateEngine {
  public:
    static constexpr int kSlotCount = 256;

    explicit UpdateEngine(const ProductLine& line = MainProductLine());
    virtual ~UpdateEngine();
    UpdateEngine(const UpdateEngine&) = delete;
    UpdateEngine& operator=(const UpdateEngine&) = delete;

    virtual void Init(void* userData, EngineCallback callback);
    // "com|NAME:BAUD" or "tcp|IP:PORT"; slot index, or -1 after a failure text.
    virtual int OpenLink(const char* connection, const char* firmwarePath);
    virtual void CloseLink(int slot);
    virtual void RunUpdate(int slot);
    virtual void ReadVersions(int slot);

    // Puts an already open port into the first free slot, as OpenLink does
    // with the transports it builds (the in-process simulated adapter).
    int AdoptPort(std::unique_ptr<Port> port, const char* firmwarePath);

    Port* SlotPort(int slot) const;

  protected:
    const char* SlotFirmwarePath(int slot) const { return slots_[slot].firmwarePath; }
    const Reporter& EngineReporter() const { return reporter_; }

  private:
    int FindFreeSlot() const;
    int FillSlot(int slot, std::unique_ptr<Port> port, const char* firmwarePath);

    const ProductLine& line_;
    Reporter reporter_;
    PortSlot slots_[kSlotCount];
};

}  // namespace zentrik
