// The plainest client side of a link to the adapter: the system's own calls
// and nothing else (no threads, no queues, no receive buffer). It is the
// limit the updater's cost per record is measured against.
#pragma once

#include <string>

#include "comm/link_settings.h"

namespace zentrik::bench {

struct BareLink;

// Opens the link (a serial line raw 8N1 at its rate, or a TCP connection);
// null with the reason in error when it does not open.
BareLink* OpenBareLink(const LinkSettings& settings, std::string& error);
void CloseBareLink(BareLink* link);

// Drops the bytes received and not read, as the updater does before every
// command.
void DropInput(BareLink& link);
bool SendAll(BareLink& link, const char* bytes, int count);
// Reads until a byte equal to prompt has come; false at the deadline or on
// an error.
bool ReceiveThrough(BareLink& link, char prompt, int timeoutMs);

// Writes text to standard output with one call.
void WriteOutput(const char* text, int length);

}  // namespace zentrik::bench
