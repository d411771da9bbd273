// `zentrik-fw ports` on Windows reads the registry's serial device map:
// registry order, "COM" and a number from 1 to 256, neither sorted nor
// deduplicated, the value's name and type not looked at.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace zentrik::testing {
namespace {

// Checks the ports command against values the test writes into the serial device map and removes
// again. SetUp opens the map for writing or creates it, and skips the test when neither works. Add
// records each value name before writing it, and TearDown deletes those names and closes the key.
// The test lists the ports before and after its writes, so ports already on the machine only form
// a shared prefix of the later listing.
const char kSerialMap[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

class PortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opening comes first so an existing map, with the machine's own ports, is reused; only a
        // missing map is created, and REG_OPTION_VOLATILE keeps it from outlasting a restart.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSerialMap, 0, KEY_SET_VALUE, &key_) !=
                ERROR_SUCCESS &&
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSerialMap, 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            GTEST_SKIP() << "the serial device map cannot be written here";
        }
    }
    void TearDown() override {
        // No key handle was stored, so there is nothing to delete or close.
        if (key_ == nullptr) {
            return;
        }
        for (const std::string& name : added_) {
            RegDeleteValueA(key_, name.c_str());
        }
        RegCloseKey(key_);
    }
    bool Add(const std::string& name, DWORD type, const std::string& data) {
        // The name is recorded before the write so TearDown tries to delete it even when the write
        // reports failure.
        added_.push_back(name);
        // The size counts the terminating NUL, for REG_BINARY as well, so "COM7" is stored as five
        // bytes.
        return RegSetValueExA(key_, name.c_str(), 0, type,
                              reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
    }

    HKEY key_ = nullptr;
    std::vector<std::string> added_;
};

TEST_F(PortsTest, ListsTheSerialDeviceMapInItsOwnOrder) {
    const ChildResult before = RunChild(ProgramPath("zentrik-fw"), {"ports"});
    ASSERT_EQ(before.exitCode, 0);
    const std::pair<const char*, const char*> values[] = {
        {"zentrik-cli-a", "COM03"},  {"zentrik-cli-b", "COM0"},  {"zentrik-cli-c", "COM256"},
        {"zentrik-cli-d", "COM257"}, {"zentrik-cli-e", "COM10"}, {"zentrik-cli-f", "COM3"},
        {"zentrik-cli-g", "LPT1"},
    };
    for (const auto& value : values) {
        ASSERT_TRUE(Add(value.first, REG_SZ, value.second));
    }
    ASSERT_TRUE(Add("zentrik-cli-h", REG_BINARY, "COM7"));

    const ChildResult after = RunChild(ProgramPath("zentrik-fw"), {"ports"});
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_EQ(after.err, "");
    // Traced against the values above: COM03 comes out as COM3; COM0, COM257 and LPT1 are left
    // out; the second COM3 stays; COM7 is listed although its value is binary. The new lines
    // follow the earlier output in the order the values were written.
    EXPECT_EQ(after.out, before.out + "COM3\r\nCOM256\r\nCOM10\r\nCOM3\r\nCOM7\r\n");

    // The same ports for scripts: the COM name and the driver's name for it.
    const ChildResult json = RunChild(ProgramPath("zentrik-fw"), {"ports", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, "");
    // The device field carries the registry value's name, here the name the test gave it.
    EXPECT_NE(
        json.out.find("{\"type\":\"port\",\"name\":\"COM256\",\"device\":\"zentrik-cli-c\"}\n"),
        std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"type\":\"port\",\"name\":\"COM7\",\"device\":\"zentrik-cli-h\"}\n"),
              std::string::npos)
        << json.out;
}

}  // namespace
}  // namespace zentrik::testing
