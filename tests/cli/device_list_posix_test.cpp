// The Linux port list: by-id links with their targets, then the USB, ACM and
// Bluetooth serial devices in number order; nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/device_list.h"
#include "support/temp_folder.h"

namespace zentrik::cli {
namespace {

// The temporary folder is passed as the device root, so only its entries are listed: ttyS0, the
// bare ttyUSB, ttyUSBx, tty and null must be left out, and ttyUSB10 must come after ttyUSB2
// because the order goes by number, not by text.
TEST(DeviceListTest, ListsByIdLinksThenSerialDevicesInNumberOrder) {
    testing::TempFolder dev;
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "rfcomm1", "ttyS0", "ttyUSB",
                             "ttyUSBx", "tty", "null", "ttyUSB0"}) {
        dev.Write(name, "");
    }
    std::filesystem::create_directories(dev.Path("serial/by-id"));
    // The relative target resolves from serial/by-id back to the root, so it is printed as an
    // absolute path; the second link's target was never written, so it is printed raw and marked
    // missing.
    ASSERT_EQ(symlink("../../ttyUSB2", dev.Path("serial/by-id/usb-FTDI_A50-if00-port0").c_str()),
              0);
    ASSERT_EQ(symlink("../../ttyGONE", dev.Path("serial/by-id/usb-Gone-if00").c_str()), 0);

    // The root is canonical so that its prefix matches the resolved target paths in the list.
    const std::string root = std::filesystem::canonical(dev.Path("")).string();
    const std::vector<std::string> expected = {
        root + "/serial/by-id/usb-FTDI_A50-if00-port0 -> " + root + "/ttyUSB2",
        root + "/serial/by-id/usb-Gone-if00 -> ../../ttyGONE (missing)",
        root + "/ttyUSB0",
        root + "/ttyUSB2",
        root + "/ttyUSB10",
        root + "/ttyACM0",
        root + "/rfcomm1",
    };
    EXPECT_EQ(ListSerialDevices(root), expected);
}

TEST(DeviceListTest, MissingFolderGivesAnEmptyList) {
    // A root that does not exist gives an empty list and no exception.
    EXPECT_TRUE(ListSerialDevices("/nonexistent/dev").empty());
}

}  // namespace
}  // namespace zentrik::cli
