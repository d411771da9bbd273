// The serial ports a LINK or the window can name: `ports` and the COM lists.
#pragma once

#include <string>
#include <vector>

namespace zentrik::devices {

// One entry per line of output, in the order to show. Windows: the COM
// names of the registry's serial device map, in its order, neither sorted
// nor deduplicated. Linux: the /dev/serial/by-id links with their targets,
// then the USB, ACM and Bluetooth serial devices.
std::vector<std::string> ListPorts();

// What `ports --json` tells of a port, so that a script can map a tray of
// adapters to their links.
struct PortInfo {
    std::string name;    // what a LINK names
    std::string device;  // the device behind it
    // USB adapters, where the system knows them.
    std::string vendorId;   // hexadecimal, "0403"
    std::string productId;  // hexadecimal, "6001"
    std::string serial;
    std::string manufacturer;
    std::string product;
};

// Windows: the registry's COM ports (device: the driver's device name),
// with what Plug and Play knows of their USB device. Linux: each by-id link
// and each USB, ACM and Bluetooth serial device no by-id link leads to, with
// what sysfs knows of its USB device.
std::vector<PortInfo> DescribePorts();

// The number n of registry data that reads "COM" then a decimal number (with
// optional leading white space and sign), when 1 <= n <= 256; otherwise 0.
int ComPortNumber(const char* data);

}  // namespace zentrik::devices
