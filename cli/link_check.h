// Checks a LINK before it is opened, to give a usage error a clear reason.
// It reads LINK with the engine's own connection-string grammar and asks more
// of it than the engine does.
#pragma once

#include <string>

namespace zentrik::cli {

struct LinkCheck {
    bool ok = false;
    // The engine refuses it too ("Port parameter error"), so OpenLink can be
    // asked without any device being touched.
    bool engineRefuses = false;
    std::string reason;  // one line, when !ok
};

// LINK is com|NAME:BAUD or tcp|IP:PORT: exactly one '|' and one ':' after
// it, a non-empty NAME or IP, BAUD a decimal number from 1 to 2147483647,
// PORT one from 1 to 65535.
LinkCheck CheckLink(const std::string& link);

}  // namespace zentrik::cli
