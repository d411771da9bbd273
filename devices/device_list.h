// Linux: the serial devices under a /dev folder.
#pragma once

#include <string>
#include <vector>

#include "devices/port_list.h"

namespace zentrik::devices {

// "<devRoot>/serial/by-id/NAME -> TARGET" for each by-id link (sorted by
// name), then "<devRoot>/ttyUSBn", "ttyACMn" and "rfcommn" that exist, each
// kind in number order.
std::vector<std::string> ListSerialDevices(const std::string& devRoot);

// The same devices described, the USB facts read under sysRoot (/sys).
std::vector<PortInfo> DescribeSerialDevices(const std::string& devRoot, const std::string& sysRoot);

}  // namespace zentrik::devices
