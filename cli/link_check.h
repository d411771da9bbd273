// A LINK read once, before anything is opened, with the engine's own
// connection-string grammar, and checked more strictly than the engine does,
// so that a usage error can give a clear reason. What every part of a run
// uses of the LINK comes from here.
#pragma once

#include <string>

#include "comm/link_settings.h"

namespace zentrik::cli {

struct CheckedLink {
    std::string text;   // as given: the label of its output and its summary line
    ParsedLink parsed;  // its settings, when ok
    bool ok = false;
    // The engine refuses it too ("Port parameter error"), so OpenLink can be
    // asked without any device being touched.
    bool engineRefuses = false;
    std::string reason;  // one line, when !ok

    bool Serial() const { return parsed.kind == LinkKind::kSerial; }
};

// LINK is com|NAME:BAUD or tcp|IP:PORT: exactly one '|' and one ':' after
// it, a non-empty NAME or IP, BAUD a decimal number from 1 to 2147483647,
// PORT one from 1 to 65535.
CheckedLink CheckLink(const std::string& link);

}  // namespace zentrik::cli
