/*
 * Answers writes from scripted rules. Each Write is recorded and matched against prefix rules in
 * the order they were added, or handed to the responder when none matches. The chosen reply's
 * chunks are queued as input after the echo of the written bytes, when echo is on. Reads take
 * bytes from that queue and spend each chunk's delay out of the read's timeout, so a late chunk
 * makes a read time out while keeping the rest of its delay. Lists and counters of writes,
 * timeouts, clears and baud rates let tests check how the port was used.
 */
#include "support/scripted_port.h"

#include <utility>

#include "comm/runtime.h"

namespace zentrik {

// Returns the reply itself, so calls can be chained.
ScriptedReply& ScriptedReply::Then(std::string bytes, int delayMs) {
    chunks.push_back(Chunk{std::move(bytes), delayMs});
    return *this;
}

// A Write matched to this reply returns false and queues neither echo nor input.
ScriptedReply ScriptedReply::WriteFailure() {
    ScriptedReply reply;
    reply.writeFails = true;
    return reply;
}

// The times count becomes usesLeft. With 0 the rule never runs out, and a negative count never
// matches. For example, 2 counts down to 1, then 0, which marks the rule used up, so a third
// matching write passes it by.
ScriptedPort& ScriptedPort::On(std::string prefix, ScriptedReply reply, int times) {
    rules_.push_back(Rule{std::move(prefix), std::move(reply), times});
    return *this;
}

void ScriptedPort::Feed(const ScriptedReply& reply) {
    for (const ScriptedReply::Chunk& chunk : reply.chunks) {
        input_.push_back(Queued{chunk.bytes, 0, chunk.delayMs});
    }
}

std::string ScriptedPort::AllWritten() const {
    std::string all;
    for (const std::string& written : writes_) {
        all += written;
    }
    return all;
}

// Bytes of chunks whose delay has not yet passed are counted too.
int ScriptedPort::Pending() const {
    int count = 0;
    for (const Queued& queued : input_) {
        count += static_cast<int>(queued.bytes.size() - queued.offset);
    }
    return count;
}

// Chunks that are fully read are dropped first. With an empty queue and waitOnSilence_ set, the
// whole time left is slept away, so the caller sees a real timeout. In both cases the time left
// ends at 0.
bool ScriptedPort::ReadByte(unsigned char& byte, int& timeLeftMs) {
    while (!input_.empty() && input_.front().offset >= input_.front().bytes.size()) {
        input_.pop_front();
    }
    if (input_.empty()) {
        if (waitOnSilence_ && timeLeftMs > 0) {
            SleepMs(timeLeftMs);
        }
        timeLeftMs = 0;
        return false;
    }
    Queued& next = input_.front();
    // For example, a 150 ms chunk read with 100 ms left fails and keeps 50 ms of delay. The next
    // read with 100 ms then sleeps 50 and has 50 ms left.
    if (next.delayMs > timeLeftMs) {
        // The bytes come later than this read waits: it times out now.
        next.delayMs -= timeLeftMs;
        timeLeftMs = 0;
        return false;
    }
    if (next.delayMs > 0) {
        SleepMs(next.delayMs);
        timeLeftMs -= next.delayMs;
        next.delayMs = 0;
    }
    byte = static_cast<unsigned char>(next.bytes[next.offset++]);
    return true;
}

// All bytes share one timeout. On failure the bytes already taken stay in buffer and are gone from
// the queue.
bool ScriptedPort::Read(unsigned char* buffer, int count, int timeoutMs) {
    ++readCalls_;
    lastReadTimeoutMs_ = timeoutMs;
    int timeLeftMs = timeoutMs;
    for (int i = 0; i < count; ++i) {
        if (!ReadByte(buffer[i], timeLeftMs)) {
            return false;
        }
    }
    return true;
}

// The first matching rule wins. Only when the responder answers is computed filled, and the
// returned pointer then points into it, so the caller's object must outlive that use.
const ScriptedReply* ScriptedPort::Answer(const std::string& written, ScriptedReply& computed) {
    for (Rule& rule : rules_) {
        if (rule.usesLeft < 0 || written.compare(0, rule.prefix.size(), rule.prefix) != 0) {
            continue;
        }
        if (rule.usesLeft > 0 && --rule.usesLeft == 0) {
            rule.usesLeft = -1;  // used up
        }
        return &rule.reply;
    }
    if (responder_) {
        computed = responder_(written);
        return &computed;
    }
    return nullptr;
}

// Failing writes are recorded too. The echo is queued before the reply, so the echo is read first.
bool ScriptedPort::Write(const unsigned char* buffer, int count, int timeoutMs) {
    std::string written(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    writes_.push_back(written);
    writeTimeouts_.push_back(timeoutMs);
    ScriptedReply computed;
    const ScriptedReply* reply = Answer(written, computed);
    if (reply != nullptr && reply->writeFails) {
        return false;
    }
    if (echo_) {
        input_.push_back(Queued{written, 0, 0});
    }
    if (reply != nullptr) {
        Feed(*reply);
    }
    return true;
}

// A front chunk with no delay left goes even when it was partly read.
void ScriptedPort::ClearInput() {
    ++clearCount_;
    // Only what has arrived: a chunk still on its way, and all behind it, stays.
    while (!input_.empty() && input_.front().delayMs == 0) {
        input_.pop_front();
    }
}

// The rate is only recorded, and the configured result comes back. The timing of reads does not
// change.
int ScriptedPort::SetBaudRate(int rate) {
    baudRates_.push_back(rate);
    return baudRateResult_;
}

}  // namespace zentrik
