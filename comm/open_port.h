// Opens the transport that a connection string's settings name.
#pragma once

#include "comm/link_settings.h"
#include "comm/port.h"

namespace zentrik {

// Tries up to attempts times, one right after the other: a link may refuse an
// open that the next try gets. Settings refused before anything was touched
// are not tried again; they would be refused the same way.
OpenedPort OpenPort(const LinkSettings& settings, int attempts);

}  // namespace zentrik
