// Windows gives no group to join; a COM port that does not exist gets the
// list of those that do.
#include "cli/open_hint.h"
#include "cli/port_list.h"
#include "cli/serial_device.h"
#include "comm/link_settings.h"

namespace zentrik::cli {

std::vector<std::string> OpenHint(const std::string& link) {
    const ParsedLink parsed = ParseConnectionString(link);
    if (parsed.syntax != LinkSyntax::kOk || parsed.kind != LinkKind::kSerial ||
        SerialDevicePresent(parsed.address)) {
        return {};
    }
    return MissingDeviceHint(parsed.address, ListPorts());
}

}  // namespace zentrik::cli
