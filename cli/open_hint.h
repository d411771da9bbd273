// What to tell a person whose serial device would not open, after the
// engine's own failure text: the group to join when access was refused, the
// ports there are when the device does not exist.
#pragma once

#include <string>
#include <vector>

#include "cli/link_check.h"

namespace zentrik::cli {

// Advice for a LINK that could not be opened, one line each; empty for a TCP
// link or when there is nothing useful to add. One per platform
// (open_hint_posix.cpp, open_hint_win32.cpp).
std::vector<std::string> OpenHint(const CheckedLink& link);

// What the system says of a device that refused its opener.
struct DeviceAccess {
    std::string device;
    std::string owner;
    std::string group;
    unsigned mode = 0;             // permission bits, 0660
    bool groupIsRoot = false;      // no group to send a user to
    bool memberOfGroup = false;    // the group database lists the user
    bool sessionHasGroup = false;  // this login session carries the group
};

// The advice for an open refused for want of permission.
std::vector<std::string> PermissionHint(const DeviceAccess& access);

// The advice for a device that does not exist: the ports there are (as
// ListPorts gives them), or that there are none.
std::vector<std::string> MissingDeviceHint(const std::string& device,
                                           const std::vector<std::string>& ports);

}  // namespace zentrik::cli
