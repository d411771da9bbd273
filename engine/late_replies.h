// How the command channel keeps replies it gave up on from answering a later
// command, and how its long waits see a stop request.
#pragma once

#include <cstdint>

#include "engine/command_link.h"

namespace zentrik {

// Identifies a command's text; never 0.
uint64_t CommandFingerprint(const char* command, int length);

// A reply to the command with this fingerprint (0: unknown) did not come
// whole within limitMs.
void NoteMissedReply(CommandLink& link, uint64_t command, int limitMs);

enum class QuietWait { kQuiet, kNoisy, kStopped };

// Before a command goes out. Nothing owed: at once. Replies owed to this very
// command: at once too, since any of them answers it. Otherwise drops what
// arrives until every owed reply has ended in its prompt or the horizon has
// passed, and then the line has been quiet for the limit that ran out.
// kNoisy: bytes kept coming for twice that limit after; the command must not
// go out, for its answer could not be told from the late one.
QuietWait LetLateRepliesPass(CommandLink& link, uint64_t command);

enum class ByteWait { kByte, kSilent, kStopped };

// One byte within timeoutMs. On a link with a stop source the wait is cut in
// slices and ends when a stop is asked for. waitedMs: how long it waited,
// silent reads counted as long as they were asked to wait.
ByteWait ReadByteOrStop(CommandLink& link, unsigned char& byte, int timeoutMs,
                        int* waitedMs = nullptr);

}  // namespace zentrik
