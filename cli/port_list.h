// The serial ports that a LINK can name, for `ports`.
#pragma once

#include <string>
#include <vector>

namespace zentrik::cli {

// One entry per line of output, in the order to show. Windows: the COM
// names of the registry's serial device map, in its order, neither sorted
// nor deduplicated. Linux: the /dev/serial/by-id links with their targets,
// then the USB, ACM and Bluetooth serial devices.
std::vector<std::string> ListPorts();

// The number n of registry data that reads "COM" then a decimal number (with
// optional leading white space and sign), when 1 <= n <= 256; otherwise 0.
int ComPortNumber(const char* data);

}  // namespace zentrik::cli
