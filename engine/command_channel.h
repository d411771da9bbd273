// How the engine talks to the adapter: one ASCII command out, the reply in
// byte by byte until '>' (or a carriage return) or a deadline. Every reply
// function takes the buffer's capacity and never stores past it.
//
// Replies carry nothing that ties them to their command. So when a reply did
// not come whole in time (an exchange or a read without a command failed), the
// link remembers it as owed, and the next command first waits until the owed
// reply has come (ended in its prompt) or the horizon has passed
// (kLateReplyHorizonMs after it was given up on), and then until the line has
// been quiet for the limit that ran out, dropping what arrives: a late answer
// can never pass for the next command's. The same command again goes at once,
// since a late reply answers it as well as its own. Links whose replies keep
// time never wait. A line that keeps sending for twice that limit after gets no
// command: the exchange returns kChannelDeadline, SendCommand false. A stop
// request ends the wait (kChannelStopped).
#pragma once

#include "engine/command_link.h"

namespace zentrik {

// Results besides a stored byte count (>= 0).
enum ChannelResult : int {
    kChannelDeadline = -1,  // empty command or the overall deadline passed
    kChannelWriteFailed = -2,
    kChannelReadTimeout = -3,  // one byte did not come in time
    kChannelOverflow = -4,     // the reply did not fit the buffer
    kChannelStopped = -5,      // a stop request ended a wait
};

// Clears the input, writes the command, and collects the reply up to and
// including '>' into reply (NUL-terminated, at most capacity - 1 bytes; the
// text so far stays NUL-terminated on failure too). NUL bytes are not stored.
// When the bytes received since collection began (or last restarted) end with
// the command, that was the adapter's echo: collection restarts at index 0.
// The echo need not fit the buffer, the reply must. Each byte is read with a
// time-out of limitMs; the overall limit is checked before every read.
// Commands longer than 8192 bytes are refused like empty ones.
int Exchange(CommandLink& link, const char* command, char* reply, int capacity, int limitMs,
             int writeTimeoutMs);
// As Exchange with a carriage return as the terminator.
int ExchangeLine(CommandLink& link, const char* command, char* reply, int capacity, int limitMs,
                 int writeTimeoutMs);
// Exchange up to three times while the result is negative.
int ExchangeRetry(CommandLink& link, const char* command, char* reply, int capacity, int limitMs,
                  int writeTimeoutMs);
// Clears input and writes; false for an empty command or a failed write.
bool SendCommand(CommandLink& link, const char* command, int writeTimeoutMs);
// Reads to '>' dropping CR and LF; kChannelReadTimeout when a byte did not
// come in time, kChannelDeadline when the whole reply took more than twice
// byteTimeoutMs (a line sending only line ends), kChannelStopped on a stop.
int ReadUntilPrompt(CommandLink& link, char* reply, int capacity, int byteTimeoutMs);
// As ReadUntilPrompt with an overall deadline of limitMs (kChannelDeadline).
// It polls: its time-outs are expected and leave the line as it is.
int ReadUntilPromptTimed(CommandLink& link, char* reply, int capacity, int limitMs);
// Reads one line (ended by CR, or '>' which is kept); stored characters + 1.
// Failures as ReadUntilPrompt.
// The reads without a command also return kChannelOverflow when the reply
// does not fit; CR ends a line unstored, LF and NUL are never stored.
int ReadLine(CommandLink& link, char* reply, int capacity, int byteTimeoutMs);

}  // namespace zentrik
