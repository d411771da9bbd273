#include "engine/late_replies.h"

#include <algorithm>

#include "comm/runtime.h"
#include "engine/exchange_limits.h"

namespace zentrik {
namespace {

// A line that keeps sending for this many times the quiet it owes, once
// every owed reply is accounted for, is not trusted with a command.
constexpr int kQuietRounds = 2;
// How often a silent wait looks for a stop request.
constexpr int kStopSliceMs = 250;

int32_t Times(int ms, int factor) {
    return ms > INT32_MAX / factor ? INT32_MAX : ms * factor;
}

}  // namespace

uint64_t CommandFingerprint(const char* command, int length) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (int i = 0; i < length; ++i) {
        hash = (hash ^ static_cast<unsigned char>(command[i])) * 1099511628211ull;
    }
    return hash == 0 ? 1 : hash;
}

void NoteMissedReply(CommandLink& link, uint64_t command, int limitMs) {
    LateReplies& late = link.late;
    late.command = late.owed == 0 || late.command == command ? command : 0;
    ++late.owed;
    late.givenUpAt = TickCountMs();
    late.quietMs = std::max(late.quietMs, std::max(limitMs, 1));
}

QuietWait LetLateRepliesPass(CommandLink& link, uint64_t command) {
    LateReplies& late = link.late;
    if (!late.Pending() || (late.owed > 0 && command != 0 && command == late.command)) {
        return QuietWait::kQuiet;
    }
    // Time as the waits tell it: a silent read counts as long as it was
    // asked to wait, so a port that fails reads at once (a lost link) ends
    // this in a few rounds rather than spinning until the clock catches up.
    uint32_t now = TickCountMs();
    uint32_t lastByteAt = now;
    // From when every owed reply was seen or the horizon passed, the line
    // only has to go quiet.
    bool settling = false;
    uint32_t settlingSince = 0;
    for (;;) {
        const int32_t horizonLeft =
            late.owed > 0 ? TimeLeftMs(late.givenUpAt, link.lateReplyHorizonMs, now) : 0;
        if (horizonLeft <= 0 && !settling) {
            settling = true;
            settlingSince = now;
        }
        const int32_t quietLeft = TimeLeftMs(lastByteAt, late.quietMs, now);
        if (settling && quietLeft <= 0) {
            late = LateReplies();
            return QuietWait::kQuiet;
        }
        if (settling && TimeLeftMs(settlingSince, Times(late.quietMs, kQuietRounds), now) <= 0) {
            return QuietWait::kNoisy;
        }
        unsigned char byte = 0;
        int waitedMs = 0;
        const ByteWait got =
            ReadByteOrStop(link, byte, std::max<int32_t>({horizonLeft, quietLeft, 1}), &waitedMs);
        now += static_cast<uint32_t>(waitedMs);
        if (got == ByteWait::kStopped) {
            return QuietWait::kStopped;
        }
        if (got == ByteWait::kByte) {
            lastByteAt = now;
            if (byte == '>' && late.owed > 0) {
                --late.owed;
            }
        }
    }
}

ByteWait ReadByteOrStop(CommandLink& link, unsigned char& byte, int timeoutMs, int* waitedMs) {
    // Silent reads count as long as they were asked to wait (see above).
    int waited = 0;
    auto timedRead = [&](int ms) {
        const uint32_t start = TickCountMs();
        const bool got = link.Read(&byte, 1, ms);
        const int took = static_cast<int>(TickCountMs() - start);
        waited += got ? took : std::max(took, ms);
        return got;
    };
    ByteWait result = ByteWait::kSilent;
    if (!link.Stoppable()) {
        result = timedRead(timeoutMs) ? ByteWait::kByte : ByteWait::kSilent;
    } else {
        while (waited < timeoutMs) {
            if (timedRead(std::max(1, std::min(timeoutMs - waited, kStopSliceMs)))) {
                result = ByteWait::kByte;
                break;
            }
            if (link.StopRequested()) {
                result = ByteWait::kStopped;
                break;
            }
        }
    }
    if (waitedMs != nullptr) {
        *waitedMs = waited;
    }
    return result;
}

}  // namespace zentrik
