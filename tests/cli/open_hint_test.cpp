// The advice after a serial device would not open: which group to join and
// how, or which ports there are.
#include "cli/open_hint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrik::cli {
namespace {

// Ends every line, the last one too, with "\n", so a test can search all the advice at once; no
// lines give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// One situation of a refused open: the device's group and mode bits, whether that group is root,
// whether the user's account is in the group, and whether the running session already has it.
struct PermissionCase {
    const char* what;
    const char* group;
    unsigned mode;
    bool groupIsRoot;
    bool member;
    bool session;
    const char* wanted;    // advice that must be given
    const char* unwanted;  // advice that would mislead here
};

TEST(OpenHintTest, PermissionAdviceFollowsTheDeviceAndTheUser) {
    // Mode 0620 lets the group write but not read, so joining the group would not help and only a
    // udev rule is offered. A member whose session is older is told to use newgrp and not to join
    // again. A member whose session already has the group is sent to the administrator.
    const PermissionCase cases[] = {
        {"not in the group", "dialout", 0660, false, false, false,
         "join it with 'sudo usermod -aG dialout $USER', then log out and in", "newgrp"},
        {"the device's own group", "uucp", 0660, false, false, false, "usermod -aG uucp $USER",
         "dialout"},
        {"joined, session older", "dialout", 0660, false, true, false, "newgrp dialout", "usermod"},
        {"in the group already", "dialout", 0660, false, true, true, "ask your administrator",
         "usermod"},
        {"group may not read", "tty", 0620, false, false, false, "udev rule", "usermod"},
        {"group is root", "root", 0660, true, false, false, "udev rule", "usermod"},
    };
    for (const PermissionCase& c : cases) {
        // Only the group, mode and flags change from case to case; the device and owner stay
        // fixed, so the opening line can be checked the same way every time.
        DeviceAccess access;
        access.device = "/dev/ttyUSB0";
        access.owner = "root";
        access.group = c.group;
        access.mode = c.mode;
        access.groupIsRoot = c.groupIsRoot;
        access.memberOfGroup = c.member;
        access.sessionHasGroup = c.session;
        const std::string text = Joined(PermissionHint(access));
        // rfind with position 0 matches only at the start, so this checks that the advice opens by
        // naming the refused device.
        EXPECT_EQ(text.rfind("permission denied on /dev/ttyUSB0", 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find(c.wanted), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.find(c.unwanted), std::string::npos) << c.what << ": " << text;
    }
}

TEST(OpenHintTest, MissingDeviceListsThePortsThatExist) {
    // The first line names the missing device, then each port follows indented by two spaces, in
    // the order given, symlink arrows and all; an empty list gives a line saying no ports were
    // found.
    EXPECT_EQ(MissingDeviceHint("/dev/ttyUSB3", {"/dev/serial/by-id/usb-FTDI-if00 -> /dev/ttyUSB0",
                                                 "/dev/ttyUSB0"}),
              (std::vector<std::string>{"/dev/ttyUSB3 does not exist; the serial ports here:",
                                        "  /dev/serial/by-id/usb-FTDI-if00 -> /dev/ttyUSB0",
                                        "  /dev/ttyUSB0"}));
    const std::string none = Joined(MissingDeviceHint("/dev/ttyUSB3", {}));
    EXPECT_NE(none.find("no serial ports were found"), std::string::npos) << none;
}

}  // namespace
}  // namespace zentrik::cli
