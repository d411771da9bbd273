// The control ids of the dialog programs' templates, as a test sees them.
#pragma once

namespace zentrik::testing {

enum DialogId : int {
    kRadioBt = 1000,
    kRadioUsb = 1001,
    kRadioWifi = 1002,
    kFirmwarePath = 1004,
    kBrowse = 1005,
    kUpdate = 1006,
    kOutput = 1007,
    kClear = 1008,
    kRead = 1009,
    kProgress = 1013,
    // serial panels
    kPortList = 1009,
    kRefresh = 1010,
    kBaudList = 1011,
    // network panel
    kIpAddress = 1011,
    kIpPort = 1012,
};

}  // namespace zentrik::testing
