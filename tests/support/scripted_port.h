// An in-process Port for protocol tests: every written command is answered
// with scripted bytes (whole, split into chunks, delayed, or not at all), and
// everything the code under test did to the port is recorded.
//
// Time: a chunk whose delay fits the read's time-out is slept for real (so a
// deadline on the tick counter moves); a longer delay, or nothing left to
// read, makes the read fail at once without sleeping, and the chunk comes
// that much sooner to the next read. ClearInput drops what has arrived, not a
// chunk still on its way (nor what is queued behind it). Single-threaded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "comm/port.h"

namespace zentrik {

struct ScriptedReply {
    struct Chunk {
        std::string bytes;
        int delayMs = 0;  // before the chunk's first byte can be read
    };

    ScriptedReply() = default;  // silence
    ScriptedReply(const char* bytes) { Then(bytes); }
    ScriptedReply(std::string bytes) { Then(std::move(bytes)); }

    // Appends a chunk; embedded NUL bytes are kept (use std::string literals).
    ScriptedReply& Then(std::string bytes, int delayMs = 0);

    static ScriptedReply Silence() { return ScriptedReply(); }
    // The Write itself fails; nothing is answered.
    static ScriptedReply WriteFailure();

    std::vector<Chunk> chunks;
    bool writeFails = false;
};

class ScriptedPort : public Port {
  public:
    using Responder = std::function<ScriptedReply(const std::string& written)>;

    // Answers writes that begin with prefix ("" takes every write). Rules are
    // tried in the order they were added; times = 0 answers every time,
    // otherwise the rule is used up after that many writes. A write that no
    // rule and no responder takes is answered with silence.
    ScriptedPort& On(std::string prefix, ScriptedReply reply, int times = 0);
    ScriptedPort& Once(std::string prefix, ScriptedReply reply) {
        return On(std::move(prefix), std::move(reply), 1);
    }
    // Asked for writes that no rule takes.
    void SetResponder(Responder responder) { responder_ = std::move(responder); }
    // Echo on: every written command comes back before its answer.
    void SetEcho(bool on) { echo_ = on; }
    // A read with nothing to deliver waits out its time-out for real, for code
    // that polls until the tick counter says stop.
    void SetWaitOnSilence(bool on) { waitOnSilence_ = on; }
    void SetBaudRateResult(int result) { baudRateResult_ = result; }
    // Bytes that arrive without a command, after what is already queued.
    void Feed(const ScriptedReply& reply);

    const std::vector<std::string>& Writes() const { return writes_; }
    std::string AllWritten() const;
    const std::vector<int>& WriteTimeouts() const { return writeTimeouts_; }
    const std::vector<int>& BaudRates() const { return baudRates_; }
    int ClearCount() const { return clearCount_; }
    int ReadCalls() const { return readCalls_; }
    int LastReadTimeoutMs() const { return lastReadTimeoutMs_; }
    // Bytes still waiting to be read (queued answers included).
    int Pending() const;
    bool Touched() const { return !writes_.empty() || clearCount_ > 0 || readCalls_ > 0; }

    bool Read(unsigned char* buffer, int count, int timeoutMs) override;
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override;
    void ClearInput() override;
    int PendingInput() override { return Pending(); }
    int SetBaudRate(int rate) override;

  private:
    struct Rule {
        std::string prefix;
        ScriptedReply reply;
        int usesLeft;  // 0: unlimited
    };
    struct Queued {
        std::string bytes;
        size_t offset;
        int delayMs;
    };

    bool ReadByte(unsigned char& byte, int& timeLeftMs);
    const ScriptedReply* Answer(const std::string& written, ScriptedReply& computed);

    std::vector<Rule> rules_;
    Responder responder_;
    std::deque<Queued> input_;
    std::vector<std::string> writes_;
    std::vector<int> writeTimeouts_;
    std::vector<int> baudRates_;
    bool echo_ = false;
    bool waitOnSilence_ = false;
    int baudRateResult_ = 1;
    int clearCount_ = 0;
    int readCalls_ = 0;
    int lastReadTimeoutMs_ = -1;
};

}  // namespace zentrik
