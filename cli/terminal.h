// The little the tools need to know about their standard streams.
#pragma once

#include <cstdio>

namespace zentrik::cli {

// True when stream is attached to a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// Writes '\n' as it is, without the text-mode "\r\n" of Windows, so that
// machine-read output is the same on every platform.
void UseBinaryOutput(std::FILE* stream);

}  // namespace zentrik::cli
