/*
 * Opens the serial or TCP transport that the settings name, retrying failed opens.
 */
#include "comm/open_port.h"

#include "comm/serial_port.h"
#include "comm/tcp_port.h"

namespace zentrik {
namespace {

OpenedPort OpenOnce(const LinkSettings& settings) {
    if (settings.kind == LinkKind::kSerial) {
        return SerialPort::Open(settings.serial);
    }
    return TcpPort::Open(settings.tcp);
}

}  // namespace

OpenedPort OpenPort(const LinkSettings& settings, int attempts) {
    // Because it starts as kBadSettings, attempts of zero or less return that failure without
    // trying.
    OpenedPort opened(OpenFailure::kBadSettings);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        opened = OpenOnce(settings);
        // Any other failure is retried at once, and the last one is returned.
        if (opened.port || opened.failure == OpenFailure::kBadSettings) {
            break;
        }
    }
    return opened;
}

}  // namespace zentrik
