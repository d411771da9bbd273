// A link as the engine's command channel talks over it: the transport, and
// what the channel must remember about the line from one command to the next.
// One per open link, so that it holds from one job on the link to the next.
#pragma once

#include <cstdint>

#include "comm/port.h"
#include "engine/exchange_limits.h"

namespace zentrik {

// Whoever may ask a job to end; the channel's long waits look at it.
class StopSource {
  public:
    virtual bool StopRequested() const = 0;

  protected:
    ~StopSource() = default;
};

// Replies the channel gave up on. They may still come, up to the horizon
// after they were given up on, and must never pass for another command's.
struct LateReplies {
    int owed = 0;            // given up on and not yet seen to arrive
    uint32_t givenUpAt = 0;  // tick of the newest give-up
    int quietMs = 0;         // the longest limit that ran out; 0: no note
    uint64_t command = 0;    // fingerprint of the command they answer; 0: unknown or mixed
    bool Pending() const { return quietMs > 0; }
};

class CommandLink : public Port {
  public:
    explicit CommandLink(Port& transport, const StopSource* stop = nullptr)
        : transport_(transport), stop_(stop) {}

    bool Read(unsigned char* buffer, int count, int timeoutMs) override {
        return transport_.Read(buffer, count, timeoutMs);
    }
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override {
        return transport_.Write(buffer, count, timeoutMs);
    }
    void ClearInput() override { transport_.ClearInput(); }
    int PendingInput() override { return transport_.PendingInput(); }
    int SetBaudRate(int rate) override { return transport_.SetBaudRate(rate); }

    bool StopRequested() const { return stop_ != nullptr && stop_->StopRequested(); }
    bool Stoppable() const { return stop_ != nullptr; }

    LateReplies late;
    int lateReplyHorizonMs = kLateReplyHorizonMs;
    // Fingerprint of the last command whose reply is read separately
    // (SendCommand); 0 when the last command was an exchange.
    uint64_t lastCommand = 0;

  private:
    Port& transport_;
    const StopSource* stop_;
};

}  // namespace zentrik
