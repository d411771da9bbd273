/*
 * Tests Linux devices with stat, which follows links. Names longer than kDevicePathMax are
 * resolved with realpath, and the name is kept as given when that fails.
 */
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "comm/serial_device_path.h"
#include "devices/serial_device.h"

namespace zentrik::devices {

bool SerialDevicePresent(const std::string& name) {
    struct stat info = {};
    return stat(name.c_str(), &info) == 0;
}

std::string DeviceNameToOpen(const std::string& name) {
    if (name.size() <= kDevicePathMax) {
        return name;
    }
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) == nullptr) {
        return name;
    }
    return resolved;
}

}  // namespace zentrik::devices
