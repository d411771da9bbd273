// The serial devices behind LINKs, as the plug-in loop (--wait) sees them.
#pragma once

#include <cstdint>
#include <string>

namespace zentrik::devices {

// How often a device that is awaited is looked for, and how long one that
// has just appeared is left before it is opened: it may not take an open at
// once (its driver, its permissions). The plug-in loop and the station's
// Auto both go by these.
constexpr uint32_t kDevicePollMs = 250;
constexpr uint32_t kDeviceSettleMs = 500;

// Whether the device a serial LINK names is there now: on Linux the path
// (a /dev/serial/by-id link follows the adapter) leads to a device; on
// Windows the COM port exists, free or in use.
bool SerialDevicePresent(const std::string& name);

// The name to open the device by. Linux: a symbolic link whose path is too
// long for the serial transport (by-id names often are) is followed to the
// device it names now. Otherwise the name itself.
std::string DeviceNameToOpen(const std::string& name);

}  // namespace zentrik::devices
