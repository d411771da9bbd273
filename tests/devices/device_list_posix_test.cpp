// The Linux port list: by-id links with their targets, then the USB, ACM and
// Bluetooth serial devices in number order; nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/device_list.h"
#include "support/temp_folder.h"

namespace zentrik::devices {
namespace {

// The fake device folder holds empty regular files; only numbered ttyUSB, ttyACM and rfcomm names
// are expected back, so ttyS0, bare ttyUSB, ttyUSBx, tty and null are all dropped.
TEST(DeviceListTest, ListsByIdLinksThenSerialDevicesInNumberOrder) {
    testing::TempFolder dev;
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "rfcomm1", "ttyS0", "ttyUSB",
                             "ttyUSBx", "tty", "null", "ttyUSB0"}) {
        dev.Write(name, "");
    }
    std::filesystem::create_directories(dev.Path("serial/by-id"));
    ASSERT_EQ(symlink("../../ttyUSB2", dev.Path("serial/by-id/usb-FTDI_A50-if00-port0").c_str()),
              0);
    ASSERT_EQ(symlink("../../ttyGONE", dev.Path("serial/by-id/usb-Gone-if00").c_str()), 0);

    // Canonical so that the root matches the absolute targets the listing resolves the by-id links
    // to.
    const std::string root = std::filesystem::canonical(dev.Path("")).string();
    // ttyUSB10 comes after ttyUSB2, so numbers are ordered by value, not as text; a by-id link
    // whose target is absent keeps its raw relative target and is marked missing.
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

// Missing folders are not an error: both listings come back empty.
TEST(DeviceListTest, MissingFolderGivesAnEmptyList) {
    EXPECT_TRUE(ListSerialDevices("/nonexistent/dev").empty());
    EXPECT_TRUE(DescribeSerialDevices("/nonexistent/dev", "/nonexistent/sys").empty());
}

TEST(DeviceListTest, DescribesEachDeviceOnceWithItsUsbFacts) {
    testing::TempFolder root;
    for (const char* name : {"dev/ttyUSB0", "dev/ttyUSB1", "dev/rfcomm0"}) {
        std::filesystem::create_directories(root.Path("dev"));
        root.Write(name, "");
    }
    std::filesystem::create_directories(root.Path("dev/serial/by-id"));
    ASSERT_EQ(symlink("../../ttyUSB1", root.Path("dev/serial/by-id/usb-FTDI_A50-if00").c_str()), 0);
    ASSERT_EQ(symlink("../../ttyGONE", root.Path("dev/serial/by-id/usb-Gone-if00").c_str()), 0);
    // sysfs: the tty's device folder lies below the USB device that holds the ids.
    const std::string usb = "sys/devices/pci0/usb1/1-2";
    // The tty folder sits two levels below the USB device folder 1-2, where the id, serial and
    // name files are written with trailing newlines that the result must not keep.
    std::filesystem::create_directories(root.Path(usb + "/1-2:1.0/ttyUSB1"));
    root.Write(usb + "/idVendor", "0403\n");
    root.Write(usb + "/idProduct", "6001\n");
    root.Write(usb + "/serial", "A50285BI\n");
    root.Write(usb + "/manufacturer", "FTDI\n");
    root.Write(usb + "/product", "FT232R USB UART\n");
    std::filesystem::create_directories(root.Path("sys/class/tty/ttyUSB1"));
    // The class entry's device link points into the devices tree, the path the lookup follows up
    // to the USB facts.
    ASSERT_EQ(symlink(("../../../devices/pci0/usb1/1-2/1-2:1.0/ttyUSB1"),
                      root.Path("sys/class/tty/ttyUSB1/device").c_str()),
              0);

    const std::string top = std::filesystem::canonical(root.Path("")).string();
    const std::vector<PortInfo> ports = DescribeSerialDevices(top + "/dev", top + "/sys");
    // Three entries, not four: the dangling by-id link that ListSerialDevices shows as missing is
    // left out here, and ttyUSB1 appears once.
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].name, top + "/dev/serial/by-id/usb-FTDI_A50-if00");
    EXPECT_EQ(ports[0].device, top + "/dev/ttyUSB1");
    EXPECT_EQ(ports[0].vendorId, "0403");
    EXPECT_EQ(ports[0].productId, "6001");
    EXPECT_EQ(ports[0].serial, "A50285BI");
    EXPECT_EQ(ports[0].manufacturer, "FTDI");
    EXPECT_EQ(ports[0].product, "FT232R USB UART");
    // ttyUSB1 is listed under its by-id name only; a device without USB facts has none.
    EXPECT_EQ(ports[1].name, top + "/dev/ttyUSB0");
    EXPECT_EQ(ports[1].device, top + "/dev/ttyUSB0");
    // ttyUSB0 has no sysfs entry at all, so its USB fields stay empty.
    EXPECT_EQ(ports[1].vendorId, "");
    EXPECT_EQ(ports[2].name, top + "/dev/rfcomm0");
}

}  // namespace
}  // namespace zentrik::devices
