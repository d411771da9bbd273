#include "engine/command_channel.h"

#include <cstdint>
#include <cstring>

#include "comm/runtime.h"
#include "engine/late_replies.h"

namespace zentrik {
namespace {

// Longest command whose echo can be recognised. The longest the engine sends
// is an 11xx line: "VTDL", 4096 digits and "\r".
constexpr int kMaxEchoedCommand = 8192;

// Reads without a command get the allowance an exchange has: its limit is
// checked before each read and each read may wait the limit, so a reply
// takes at most about twice it. Line ends are not stored, so without this a
// line that sends only those would be read for ever.
constexpr int kReadRounds = 2;
// A flood of bytes is looked at for a stop request this often.
constexpr int kStopCheckBytes = 256;

int CommandLength(const char* command) {
    return command == nullptr ? 0 : static_cast<int>(std::strlen(command));
}

// Recognises the adapter's echo of the command in the bytes received since
// collection last restarted. It only asks whether those bytes end with the
// command, so each byte costs O(1) amortised, and bytes left over in the reply
// buffer from before the restart never count (they are not part of this
// reply). The echo need not fit the reply buffer.
class EchoMatcher {
  public:
    EchoMatcher(const char* command, int length) : command_(command), length_(length) {
        // fallback_[k]: length of the longest proper prefix of command[0..k]
        // that is also its suffix.
        fallback_[0] = 0;
        int k = 0;
        for (int i = 1; i < length_; ++i) {
            while (k > 0 && command_[i] != command_[k]) {
                k = fallback_[k - 1];
            }
            if (command_[i] == command_[k]) {
                ++k;
            }
            fallback_[i] = static_cast<uint16_t>(k);
        }
    }

    // True when the bytes fed since the last restart end with the command;
    // the matcher then starts over.
    bool Feed(char c) {
        while (matched_ > 0 && command_[matched_] != c) {
            matched_ = fallback_[matched_ - 1];
        }
        if (command_[matched_] == c) {
            ++matched_;
        }
        if (matched_ == length_) {
            matched_ = 0;
            return true;
        }
        return false;
    }

    // How many of the newest bytes could still be the start of the echo.
    int Matched() const { return matched_; }

  private:
    const char* command_;
    int length_;
    int matched_ = 0;
    uint16_t fallback_[kMaxEchoedCommand];
};

// Where the reply goes: never more than capacity - 1 bytes, so the NUL fits.
struct ReplyWriter {
    char* reply;
    int capacity;
    int used = 0;

    bool Usable() const { return reply != nullptr && capacity > 0; }
    bool Room(int bytes) const { return used + bytes <= capacity - 1; }
    void Put(char c) { reply[used++] = c; }
    // The reply so far stays readable as text whatever the result.
    int Fail(int result) {
        reply[used] = '\0';
        return result;
    }
    // Stores the terminator; the reply ends after it.
    int Finish(char terminator) {
        if (!Room(1)) {
            return Fail(kChannelOverflow);
        }
        reply[used] = terminator;
        reply[used + 1] = '\0';
        return used + 1;
    }
};

// Before a command goes out: replies given up on must not answer it.
// kChannelDeadline or kChannelStopped when it must not go out.
int LetLateRepliesPassFor(CommandLink& link, const char* command, int length) {
    const LateReplies& late = link.late;
    if (!late.Pending()) {
        return 0;
    }
    const uint64_t fingerprint = late.owed > 0 ? CommandFingerprint(command, length) : 0;
    switch (LetLateRepliesPass(link, fingerprint)) {
        case QuietWait::kQuiet:
            return 0;
        case QuietWait::kNoisy:
            return kChannelDeadline;
        case QuietWait::kStopped:
            break;
    }
    return kChannelStopped;
}

// Collects the reply to a command that has been checked; sent tells the
// caller whether the command went out, so that a failure is a reply owed.
int CollectReply(CommandLink& link, const char* command, int length, ReplyWriter& out, int limitMs,
                 int writeTimeoutMs, char terminator, bool& sent) {
    const int held = LetLateRepliesPassFor(link, command, length);
    if (held < 0) {
        return out.Fail(held);
    }
    sent = true;
    // The quiet wait above is not part of this command's time.
    const uint32_t start = TickCountMs();
    EchoMatcher echo(command, length);
    link.ClearInput();
    if (!link.Write(reinterpret_cast<const unsigned char*>(command), length, writeTimeoutMs)) {
        return kChannelWriteFailed;
    }
    // Bytes that did not fit the buffer; allowed only while they may still be
    // part of an echo, which is dropped anyway.
    int dropped = 0;
    for (;;) {
        if (TimeLeftMs(start, limitMs, TickCountMs()) <= 0) {
            return out.Fail(kChannelDeadline);
        }
        unsigned char byte = 0;
        if (!link.Read(&byte, 1, limitMs)) {
            return out.Fail(kChannelReadTimeout);
        }
        const char c = static_cast<char>(byte);
        if (c == '\0') {
            continue;
        }
        // The echo test comes first: the carriage return that ends the echo
        // restarts collection rather than ending a line reply.
        if (echo.Feed(c)) {
            out.used = 0;
            dropped = 0;
            continue;
        }
        if (c == terminator && dropped == 0) {
            return out.Finish(c);
        }
        if (dropped == 0 && out.Room(1)) {
            out.Put(c);
            continue;
        }
        ++dropped;
        if (c == terminator || dropped > echo.Matched()) {
            return out.Fail(kChannelOverflow);
        }
    }
}

int ExchangeUntil(CommandLink& link, const char* command, char* reply, int capacity, int limitMs,
                  int writeTimeoutMs, char terminator) {
    const int length = CommandLength(command);
    if (length == 0 || length > kMaxEchoedCommand) {
        return kChannelDeadline;
    }
    ReplyWriter out{reply, capacity};
    if (!out.Usable()) {
        return kChannelOverflow;
    }
    bool sent = false;
    const int result =
        CollectReply(link, command, length, out, limitMs, writeTimeoutMs, terminator, sent);
    if (result < 0 && sent) {
        NoteMissedReply(link, CommandFingerprint(command, length), limitMs);
    }
    link.lastCommand = 0;
    return result;
}

enum class LineEnd { kPrompt, kCarriageReturn };

// Shared by the reads without a command. CR and LF never get stored; a
// carriage return ends the text when lineEnd says so. limitMs bounds the
// whole read; a stop request ends it.
int CollectWithoutCommand(CommandLink& link, char* reply, int capacity, int byteTimeoutMs,
                          LineEnd lineEnd, int32_t limitMs) {
    const uint32_t start = TickCountMs();
    ReplyWriter out{reply, capacity};
    if (!out.Usable()) {
        return kChannelOverflow;
    }
    for (int received = 1;; ++received) {
        if (TimeLeftMs(start, limitMs, TickCountMs()) <= 0) {
            return out.Fail(kChannelDeadline);
        }
        if (received % kStopCheckBytes == 0 && link.StopRequested()) {
            return out.Fail(kChannelStopped);
        }
        unsigned char byte = 0;
        switch (ReadByteOrStop(link, byte, byteTimeoutMs)) {
            case ByteWait::kByte:
                break;
            case ByteWait::kSilent:
                return out.Fail(kChannelReadTimeout);
            case ByteWait::kStopped:
                return out.Fail(kChannelStopped);
        }
        const char c = static_cast<char>(byte);
        if (c == '\r' && lineEnd == LineEnd::kCarriageReturn) {
            out.reply[out.used] = '\0';
            return out.used + 1;
        }
        if (c == '\r' || c == '\n' || c == '\0') {
            continue;
        }
        if (c == '>') {
            int result = out.Finish(c);
            // A line that ends in the prompt counts the prompt as stored.
            return result > 0 && lineEnd == LineEnd::kCarriageReturn ? result + 1 : result;
        }
        if (!out.Room(1)) {
            return out.Fail(kChannelOverflow);
        }
        out.Put(c);
    }
}

int32_t ReadRoundsOf(int byteTimeoutMs) {
    return byteTimeoutMs > INT32_MAX / kReadRounds ? INT32_MAX : byteTimeoutMs * kReadRounds;
}

int ReadReply(CommandLink& link, char* reply, int capacity, int byteTimeoutMs, LineEnd lineEnd) {
    const int result = CollectWithoutCommand(link, reply, capacity, byteTimeoutMs, lineEnd,
                                             ReadRoundsOf(byteTimeoutMs));
    if (result < 0 && capacity > 0 && reply != nullptr) {
        NoteMissedReply(link, link.lastCommand, byteTimeoutMs);
    }
    return result;
}

}  // namespace

int Exchange(CommandLink& link, const char* command, char* reply, int capacity, int limitMs,
             int writeTimeoutMs) {
    return ExchangeUntil(link, command, reply, capacity, limitMs, writeTimeoutMs, '>');
}

int ExchangeLine(CommandLink& link, const char* command, char* reply, int capacity, int limitMs,
                 int writeTimeoutMs) {
    return ExchangeUntil(link, command, reply, capacity, limitMs, writeTimeoutMs, '\r');
}

int ExchangeRetry(CommandLink& link, const char* command, char* reply, int capacity, int limitMs,
                  int writeTimeoutMs) {
    int result = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = Exchange(link, command, reply, capacity, limitMs, writeTimeoutMs);
        if (result >= 0) {
            break;
        }
    }
    return result;
}

bool SendCommand(CommandLink& link, const char* command, int writeTimeoutMs) {
    const int length = CommandLength(command);
    if (length == 0) {
        return false;
    }
    if (LetLateRepliesPassFor(link, command, length) < 0) {
        return false;
    }
    link.lastCommand = CommandFingerprint(command, length);
    link.ClearInput();
    return link.Write(reinterpret_cast<const unsigned char*>(command), length, writeTimeoutMs);
}

int ReadUntilPrompt(CommandLink& link, char* reply, int capacity, int byteTimeoutMs) {
    return ReadReply(link, reply, capacity, byteTimeoutMs, LineEnd::kPrompt);
}

int ReadUntilPromptTimed(CommandLink& link, char* reply, int capacity, int limitMs) {
    // It polls: silence is expected and leaves no note.
    return CollectWithoutCommand(link, reply, capacity, limitMs, LineEnd::kPrompt, limitMs);
}

int ReadLine(CommandLink& link, char* reply, int capacity, int byteTimeoutMs) {
    return ReadReply(link, reply, capacity, byteTimeoutMs, LineEnd::kCarriageReturn);
}

}  // namespace zentrik
