// The command channel's reply handling against an adapter whose every byte
// comes from the fuzzer: each exchange and reply-reading call in turn, with
// echo on and off, buffers of every size, and the late-reply note set or not.
// The port never waits, so no time passes: limits are 0 (over at once) or
// 1000 ms (never reached), and every run is repeatable.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "comm/port.h"
#include "engine/command_channel.h"
#include "engine/late_replies.h"
#include "fuzz/parser_invariants.h"

namespace {

// Serves the fuzzer's bytes as the adapter's output; with echo, every command
// written comes back first. Nothing left: a read times out at once.
class FuzzPort : public zentrik::Port {
  public:
    FuzzPort(std::string stream, bool echo) : stream_(std::move(stream)), echo_(echo) {}
    bool Read(unsigned char* buffer, int count, int) override {
        if (static_cast<size_t>(count) > stream_.size() - head_) {
            head_ = stream_.size();
            return false;
        }
        std::memcpy(buffer, stream_.data() + head_, static_cast<size_t>(count));
        head_ += static_cast<size_t>(count);
        return true;
    }
    bool Write(const unsigned char* buffer, int count, int) override {
        if (echo_) {
            stream_.insert(head_, reinterpret_cast<const char*>(buffer),
                           static_cast<size_t>(count));
        }
        return true;
    }
    void ClearInput() override {}
    int PendingInput() override { return static_cast<int>(stream_.size() - head_); }
    int SetBaudRate(int) override { return 1; }
    bool Exhausted() const { return head_ >= stream_.size(); }

  private:
    std::string stream_;
    size_t head_ = 0;
    bool echo_;
};

const char* const kCommands[] = {"ATI\r",  "VTVERS\r",
                                 "VTI\r",  "ATE1\r",
                                 "VTFL\r", "VT DLBD 02\r",
                                 "\r",     "VTDLDT0400112233AA\r",
                                 "OK\r",   ">",
                                 "",       "VTBL0000000000\r"};

void CheckReply(int result, const char* reply, int capacity) {
    zentrik::Require(result >= zentrik::kChannelOverflow);
    zentrik::Require(result < capacity);
    zentrik::Require(std::memchr(reply, '\0', static_cast<size_t>(capacity)) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool echo = input.ConsumeBool();
    const int calls = input.ConsumeIntegralInRange(1, 6);
    struct Call {
        int kind, capacity, limitMs, command;
        bool lateNote;
    } plan[6];
    for (int i = 0; i < calls; ++i) {
        plan[i] = {input.ConsumeIntegralInRange(0, 6), input.ConsumeIntegralInRange(1, 300),
                   input.ConsumeBool() ? 0 : 1000,
                   input.ConsumeIntegralInRange(0, static_cast<int>(std::size(kCommands)) - 1),
                   input.ConsumeBool()};
    }
    FuzzPort port(input.ConsumeRemainingBytesAsString(), echo);
    zentrik::CommandLink channel(port);
    for (int i = 0; i < calls; ++i) {
        const Call& call = plan[i];
        // Exactly the capacity the call is told, so a byte past it is caught.
        std::unique_ptr<char[]> reply(new char[static_cast<size_t>(call.capacity)]);
        std::memset(reply.get(), 'x', static_cast<size_t>(call.capacity));
        channel.late = zentrik::LateReplies();
        if (call.lateNote) {
            zentrik::NoteMissedReply(channel, 0, 1000);
        }
        const char* command = kCommands[call.command];
        int result = 0;
        switch (call.kind) {
            case 0:
                result = zentrik::Exchange(channel, command, reply.get(), call.capacity,
                                           call.limitMs, call.limitMs);
                break;
            case 1:
                result = zentrik::ExchangeLine(channel, command, reply.get(), call.capacity,
                                               call.limitMs, call.limitMs);
                break;
            case 2:
                result = zentrik::ExchangeRetry(channel, command, reply.get(), call.capacity,
                                                call.limitMs, call.limitMs);
                break;
            case 3:
                zentrik::SendCommand(channel, command, call.limitMs);
                result =
                    zentrik::ReadUntilPrompt(channel, reply.get(), call.capacity, call.limitMs);
                break;
            case 4:
                result = zentrik::ReadUntilPromptTimed(channel, reply.get(), call.capacity,
                                                       call.limitMs);
                break;
            case 5:
                result = zentrik::ReadLine(channel, reply.get(), call.capacity, call.limitMs);
                // Stored characters + 1.
                zentrik::Require(result <= call.capacity);
                result = result > 0 ? result - 1 : result;
                break;
            default:
                // False too when the line would not go quiet after a late reply.
                zentrik::SendCommand(channel, command, call.limitMs);
                continue;
        }
        if (call.kind == 3 || call.kind == 4 || call.kind == 5 || result >= 0 || reply[0] != 'x') {
            CheckReply(result, reply.get(), call.capacity);
        }
    }
    return 0;
}
