#include <windows.h>

#include "comm/serial_device_path.h"
#include "devices/serial_device.h"

namespace zentrik::devices {

// Opening is the one test that also works for ports a driver adds and
// removes without the registry's serial device map changing. A handle that
// takes no line settings is no serial device (Wine opens a COM port whose
// Linux device is gone).
bool SerialDevicePresent(const std::string& name) {
    std::string path;
    if (!ComDevicePath(name, path)) {
        return false;
    }
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        // Another program (or a job of ours) holds it: it is there.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    DCB settings = {};
    settings.DCBlength = sizeof settings;
    const bool serial = GetCommState(port, &settings) != FALSE;
    CloseHandle(port);
    return serial;
}

std::string DeviceNameToOpen(const std::string& name) {
    return name;
}

}  // namespace zentrik::devices
