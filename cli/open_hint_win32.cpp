// Windows gives no group to join; a COM port that does not exist gets the
// list of those that do.
#include "cli/open_hint.h"
#include "devices/port_list.h"
#include "devices/serial_device.h"

namespace zentrik::cli {

std::vector<std::string> OpenHint(const CheckedLink& link) {
    if (!link.Serial() || devices::SerialDevicePresent(link.parsed.address)) {
        return {};
    }
    return MissingDeviceHint(link.parsed.address, devices::ListPorts());
}

}  // namespace zentrik::cli
