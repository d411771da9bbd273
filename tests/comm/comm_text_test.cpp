#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "comm/decimal_text.h"
#include "comm/serial_device_path.h"

namespace zentrik {
namespace {

TEST(LeadingDecimalTest, ReadsLikeAtoiWithoutOverflow) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"115200", 115200},
        {"115200abc", 115200},
        {" \t\n\v\f\r9600", 9600},
        {"+57600", 57600},
        {"-1", -1},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-5", 0},
        {"12 34", 12},
        {"0x10", 0},
        {"2000000", 2000000},
        {"2147483647", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingDecimal(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(DevicePathTest, NumberedComPortsGetTheDevicePrefix) {
    struct Case {
        std::string name;
        bool ok;
        std::string path;
    };
    const Case cases[] = {
        {"COM1", true, "\\\\.\\COM1"},
        {"COM3", true, "\\\\.\\COM3"},
        {"COM12", true, "\\\\.\\COM12"},
        {"COM256", true, "\\\\.\\COM256"},
        {"COM257", true, "COM257"},
        {"COM0", true, "COM0"},
        {"COM03", true, "COM03"},
        {"com3", true, "com3"},
        {"COM", true, "COM"},
        {"COM3x", true, "COM3x"},
        {"COM1000", true, "COM1000"},
        {"\\\\.\\COM3", true, "\\\\.\\COM3"},
        {"", true, ""},
        {std::string(63, 'A'), true, std::string(63, 'A')},
        {std::string(64, 'A'), false, ""},
    };
    for (const Case& c : cases) {
        std::string path = "untouched";
        EXPECT_EQ(ComDevicePath(c.name, path), c.ok) << c.name;
        EXPECT_EQ(path, c.ok ? c.path : "untouched") << c.name;
    }
}

TEST(DevicePathTest, PlainNamesAreUsedAsTheyAreUpToTheLimit) {
    std::string path;
    EXPECT_TRUE(PlainDevicePath("/dev/ttyUSB0", path));
    EXPECT_EQ(path, "/dev/ttyUSB0");
    EXPECT_TRUE(PlainDevicePath("COM3", path));
    EXPECT_EQ(path, "COM3");
    EXPECT_TRUE(PlainDevicePath(std::string(63, 'x'), path));
    EXPECT_FALSE(PlainDevicePath(std::string(64, 'x'), path));
    EXPECT_EQ(path, std::string(63, 'x'));
}

}  // namespace
}  // namespace zentrik
