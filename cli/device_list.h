// Linux: the serial devices under a /dev folder.
#pragma once

#include <string>
#include <vector>

namespace zentrik::cli {

// "<devRoot>/serial/by-id/NAME -> TARGET" for each by-id link (sorted by
// name), then "<devRoot>/ttyUSBn", "ttyACMn" and "rfcommn" that exist, each
// kind in number order.
std::vector<std::string> ListSerialDevices(const std::string& devRoot);

}  // namespace zentrik::cli
