// A link as the engine's command channel talks over it: the transport, and
// what the channel must remember about the line from one command to the next.
// One per open link, so that it holds from one job on the link to the next.
#pragma once

#include "comm/port.h"

namespace zentrik {

class CommandLink : public Port {
  public:
    explicit CommandLink(Port& transport) : transport_(transport) {}

    bool Read(unsigned char* buffer, int count, int timeoutMs) override {
        return transport_.Read(buffer, count, timeoutMs);
    }
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override {
        return transport_.Write(buffer, count, timeoutMs);
    }
    void ClearInput() override { transport_.ClearInput(); }
    int PendingInput() override { return transport_.PendingInput(); }
    int SetBaudRate(int rate) override { return transport_.SetBaudRate(rate); }

    // After a reply did not come in time: how long the line must stay quiet
    // before the next command, so that the late reply cannot pass for the
    // next command's. 0 otherwise.
    int lateReplyQuietMs = 0;

  private:
    Port& transport_;
};

}  // namespace zentrik
