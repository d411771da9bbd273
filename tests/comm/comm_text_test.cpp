/*
 * Table tests for the comm text helpers: reading a leading decimal, splitting a link string into
 * kind, address and parameter, reading an IPv4 address, and turning a port name into a device
 * path. Each test walks a case table and streams the input into the failure message, so one bad
 * case is named and does not hide the others. The IPv4 and path tests also prove that a refused
 * input leaves the caller's output exactly as it was.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "comm/decimal_text.h"
#include "comm/ipv4_address.h"
#include "comm/link_settings.h"
#include "comm/serial_device_path.h"

namespace zentrik {
namespace {

// The cases pin atoi-like reading. Leading whitespace of all six kinds is skipped and one optional
// sign is taken. Decimal digits are read up to the first other character, and 0 comes back when no
// digit follows. Overflow clamps instead of wrapping, so twenty nines read as INT_MAX and minus
// twenty nines as INT_MIN.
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

TEST(ConnectionStringTest, SplitsKindAddressAndParameter) {
    const LinkSyntax kOk = LinkSyntax::kOk;
    const LinkKind kSerial = LinkKind::kSerial;
    const LinkKind kTcp = LinkKind::kTcp;
    struct Case {
        const char* text;
        LinkSyntax syntax;
        LinkKind kind;
        const char* address;
        const char* parameter;
        int number;
        bool extraKind;
        bool extraAddress;
    };
    // A link string is kind|address:parameter. The kind must match exactly in lower case, so
    // "COM|" and an empty kind give kUnknownKind, and text without '|' gives kNoKind. The
    // parameter is read with LeadingDecimal, so "notaport" becomes 0 and 99999999999 becomes
    // 2147483647. A second '|' or ':' sets extraKindPiece or extraAddressPiece, and the rest is
    // dropped. "com|COM3|x:115200" has no ':' before its second '|', hence kNoParameter.
    const Case cases[] = {
        {"com|COM3:115200", kOk, kSerial, "COM3", "115200", 115200, false, false},
        {"tcp|192.168.0.10:35000", kOk, kTcp, "192.168.0.10", "35000", 35000, false, false},
        {"com|/dev/ttyUSB0:2000000", kOk, kSerial, "/dev/ttyUSB0", "2000000", 2000000, false,
         false},
        // Empty pieces are kept: an empty rate reads as 0.
        {"com|COM3:", kOk, kSerial, "COM3", "", 0, false, false},
        {"com|:9600", kOk, kSerial, "", "9600", 9600, false, false},
        {"com|COM3:115200abc", kOk, kSerial, "COM3", "115200abc", 115200, false, false},
        {"tcp|127.0.0.1: 35000xyz", kOk, kTcp, "127.0.0.1", " 35000xyz", 35000, false, false},
        {"tcp|127.0.0.1:notaport", kOk, kTcp, "127.0.0.1", "notaport", 0, false, false},
        {"tcp|10.0.0.1:99999999999", kOk, kTcp, "10.0.0.1", "99999999999", 2147483647, false,
         false},
        // Pieces after the second are ignored, but noted.
        {"com|COM3:115200:x", kOk, kSerial, "COM3", "115200", 115200, false, true},
        {"tcp|192.168.0.10:35000|extra", kOk, kTcp, "192.168.0.10", "35000", 35000, true, false},
        {"com|a:1|b:2", kOk, kSerial, "a", "1", 1, true, false},
        {"com|COM3", LinkSyntax::kNoParameter, kSerial, "", "", 0, false, false},
        {"com|", LinkSyntax::kNoParameter, kSerial, "", "", 0, false, false},
        {"tcp|10.0.0.1", LinkSyntax::kNoParameter, kTcp, "", "", 0, false, false},
        {"com|COM3|x:115200", LinkSyntax::kNoParameter, kSerial, "", "", 0, false, false},
        {"usb|COM3:9600", LinkSyntax::kUnknownKind, kSerial, "", "", 0, false, false},
        {"COM|COM3:9600", LinkSyntax::kUnknownKind, kSerial, "", "", 0, false, false},
        {"|com|COM3:9600", LinkSyntax::kUnknownKind, kSerial, "", "", 0, false, false},
        {"com", LinkSyntax::kNoKind, kSerial, "", "", 0, false, false},
        {"", LinkSyntax::kNoKind, kSerial, "", "", 0, false, false},
    };
    for (const Case& c : cases) {
        const ParsedLink link = ParseConnectionString(c.text);
        EXPECT_EQ(link.syntax, c.syntax) << c.text;
        // For kNoParameter the kind piece has already been read, so kind must still be right;
        // after other failures it is not checked.
        if (link.syntax == LinkSyntax::kNoParameter) {
            EXPECT_EQ(link.kind, c.kind) << c.text;
        }
        if (link.syntax != kOk) {
            continue;
        }
        EXPECT_EQ(link.kind, c.kind) << c.text;
        EXPECT_EQ(link.settings.kind, c.kind) << c.text;
        EXPECT_EQ(link.address, c.address) << c.text;
        EXPECT_EQ(link.parameter, c.parameter) << c.text;
        EXPECT_EQ(link.extraKindPiece, c.extraKind) << c.text;
        EXPECT_EQ(link.extraAddressPiece, c.extraAddress) << c.text;
        // The number lands in the settings branch chosen by kind: the baud rate for serial, the
        // port for tcp.
        if (c.kind == kSerial) {
            EXPECT_EQ(link.settings.serial.device, c.address) << c.text;
            EXPECT_EQ(link.settings.serial.baudRate, c.number) << c.text;
        } else {
            EXPECT_EQ(link.settings.tcp.address, c.address) << c.text;
            EXPECT_EQ(link.settings.tcp.port, c.number) << c.text;
        }
    }
}

TEST(IPv4AddressTest, ReadsDottedAndShortFormsAlike) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t address;
    };
    // In a short form the last part fills all the remaining low bits: "127.1" puts 127 in the top
    // byte and 1 in the low 24 bits, giving 0x7F000001. Parts may be hex with 0x or octal with a
    // leading 0, so "08" fails. Reading stops at a space after a whole address. A leading space or
    // sign, an empty part, a part too large for its bits and the all-ones address all fail.
    const Case cases[] = {
        {"192.168.0.10", true, 0xC0A8000A},
        {"127.0.0.1", true, 0x7F000001},
        {"0.0.0.0", true, 0},
        {"127.1", true, 0x7F000001},
        {"10.1.2", true, 0x0A010002},
        {"10.65535", true, 0x0A00FFFF},
        {"3232235530", true, 0xC0A8000A},
        {"0x7f.0.0.1", true, 0x7F000001},
        {"0X7F.0.0.0X1", true, 0x7F000001},
        {"0177.0.0.01", true, 0x7F000001},
        {"192.168.0.10 trailing words", true, 0xC0A8000A},
        {"255.255.255.254", true, 0xFFFFFFFE},
        {"255.255.255.255", false, 0},
        {"4294967295", false, 0},
        {"4294967296", false, 0},
        {"99999999999999999999", false, 0},
        {"192.168.0.256", false, 0},
        {"256.1.1.1", false, 0},
        {"10.16777216", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1.2.3.", false, 0},
        {"1..2", false, 0},
        {".1.2.3", false, 0},
        {"08.1.1.1", false, 0},
        {"0x", false, 0},
        {"0x1g.0.0.1", false, 0},
        {"1.2.3.4x", false, 0},
        {" 1.2.3.4", false, 0},
        {"+1.2.3.4", false, 0},
        {"-1", false, 0},
        {"not.an.address", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // 12345 is a marker: a refused text must leave the output untouched.
        uint32_t address = 12345;
        EXPECT_EQ(ParseIPv4Address(c.text, address), c.ok) << c.text;
        EXPECT_EQ(address, c.ok ? c.address : 12345u) << c.text;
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

// The same 63-character limit holds without any prefix, and the failing call leaves the earlier
// result in path.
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
