/*
 * Turns what is known about a serial device that would not open into advice lines for the user.
 * PermissionHint checks four cases in a fixed order: no group the user could join, a session that
 * already has the group, a user listed in the group whose session started before joining, and a
 * user outside the group. Each case gives a reason line and an action line. MissingDeviceHint
 * lists the ports it is given under a heading line, or gives a single line when there are none.
 */
#include "cli/open_hint.h"

#include <cstdio>

namespace zentrik::cli {

std::vector<std::string> PermissionHint(const DeviceAccess& access) {
    const std::string& group = access.group;
    // The group can use the device only when both its read (040) and write (020) bits are set, and
    // root's group never counts. Example: 0660 & 060 is 060, so the group may use it; 0640 & 060
    // is 040, so it may not.
    const bool groupMayUse = !access.groupIsRoot && (access.mode & 060) == 060;
    if (!groupMayUse) {
        char mode[8];
        // Prints the permission bits as four octal digits, for example "0660"; the mask keeps the
        // value within four digits for the 8-byte buffer.
        std::snprintf(mode, sizeof mode, "%04o", access.mode & 07777);
        return {"permission denied on " + access.device + " (owner " + access.owner + ", group " +
                    group + ", mode " + mode + "): no group you could join may use it",
                "ask your administrator for a udev rule that gives it to the group dialout, "
                "or run the tool as root"};
    }
    // The mode already lets the group read and write, and this session carries the group, so the
    // refusal must come from something other than the mode bits.
    if (access.sessionHasGroup) {
        return {"permission denied on " + access.device +
                    ", although this session is in its "
                    "group " +
                    group,
                "something beyond the file's mode refuses it (an access list or a security "
                "module): ask your administrator"};
    }
    // The group database lists the user, but the session does not carry the group.
    if (access.memberOfGroup) {
        return {"permission denied on " + access.device + ": you are in the group " + group +
                    ", but this login session began before you joined it",
                "log out and in again (or run 'newgrp " + group + "' in this terminal)"};
    }
    return {"permission denied on " + access.device + ": it is open to the group " + group +
                ", which you are not in",
            "join it with 'sudo usermod -aG " + group +
                " $USER', then log out and in again for it to take effect"};
}

std::vector<std::string> MissingDeviceHint(const std::string& device,
                                           const std::vector<std::string>& ports) {
    if (ports.empty()) {
        return {device +
                " does not exist, and no serial ports were found: is the adapter "
                "plugged in and its driver loaded?"};
    }
    // Each port goes on its own line under this heading, indented by two spaces.
    std::vector<std::string> lines{device + " does not exist; the serial ports here:"};
    for (const std::string& port : ports) {
        lines.push_back("  " + port);
    }
    return lines;
}

}  // namespace zentrik::cli
