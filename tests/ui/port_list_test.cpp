// The COM port lists of the serial panels, from values the test writes into
// the registry's serial device map. The map is put back as it was after
// every case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_ids.h"
#include "dialog_steps.h"
#include "window_driver.h"

namespace zentrik::testing {
namespace {

// The serial device map under HKEY_LOCAL_MACHINE that the panels' port lists are filled from.
const wchar_t kSerialMap[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// Type and raw bytes are kept so each value is written back exactly as read.
struct SavedValue {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
};

// Holds the serial device map for one test and restores it afterwards.
class SerialMap {
  public:
    SerialMap() {
        HKEY key = nullptr;
        // If the key cannot be opened, existed_ stays false and the destructor only removes what
        // the test wrote.
        existed_ =
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialMap, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (!existed_) {
            return;
        }
        // Enumeration ends at the first index that does not return success, which past the last
        // value is the normal end.
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            BYTE data[1024];
            // Sizes are reset each pass because RegEnumValueW overwrites them with the lengths it
            // used: characters for the name, bytes for the data.
            DWORD nameSize = 256;
            DWORD dataSize = sizeof data;
            DWORD type = 0;
            if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) !=
                ERROR_SUCCESS) {
                break;
            }
            saved_.push_back({name, type, std::vector<BYTE>(data, data + dataSize)});
        }
        RegCloseKey(key);
    }
    ~SerialMap() {
        // The test's values go first; the key is recreated only if it existed before.
        Remove();
        if (!existed_) {
            return;
        }
        HKEY key = Create();
        for (const SavedValue& value : saved_) {
            RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                           static_cast<DWORD>(value.data.size()));
        }
        RegCloseKey(key);
    }
    SerialMap(const SerialMap&) = delete;
    SerialMap& operator=(const SerialMap&) = delete;

    // The map holds exactly these data, enumerated in this order.
    void Replace(const std::vector<std::wstring>& entries) {
        // Removing first means no earlier value survives beside the new ones.
        Remove();
        HKEY key = Create();
        for (size_t i = 0; i < entries.size(); ++i) {
            // Names that sort as they are written, whichever order the
            // registry enumerates in.
            wchar_t name[32];
            // Entry 0 is named "\Device\Test00", entry 7 "\Device\Test07"; two digits keep up to
            // 100 names in written order.
            swprintf(name, 32, L"\\Device\\Test%02u", static_cast<unsigned>(i));
            const std::wstring& data = entries[i];
            // The size counts the terminator: "COM3" takes (4 + 1) * 2 = 10 bytes.
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }

    void Remove() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSerialMap); }

  private:
    // The key is created volatile, so its content does not survive a system restart.
    static HKEY Create() {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSerialMap, 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return key;
    }

    bool existed_ = false;
    std::vector<SavedValue> saved_;
};

std::wstring Zentrik() {
    return SiblingProgram(L"ZentrikFwUpdater.exe");
}

HWND PortList(const DialogProgram& app) {
    return app.PanelControl(kPortList);
}

// The test expects names outside COM1 to COM256 and non-COM names dropped, and "COM03" shown as
// "COM3", in map order.
TEST(PortListTest, OffersTheMapsComNamesInItsOrder) {
    SerialMap map;
    map.Replace({L"COM3", L"COM10", L"COM0", L"COM257", L"COM256", L"COM03", L"LPT1", L"COM1"});
    DialogProgram app(Zentrik());
    ASSERT_TRUE(app.Started());
    const std::vector<std::wstring> expected = {L"COM3", L"COM10", L"COM256", L"COM3", L"COM1"};
    // Both serial panels show the same list with its first entry selected.
    for (int radio : {kRadioBt, kRadioUsb}) {
        ASSERT_TRUE(app.Click(app.Control(radio)));
        EXPECT_EQ(DialogProgram::Entries(PortList(app)), expected);
        EXPECT_EQ(DialogProgram::Selection(PortList(app)), 0);
    }
}

TEST(PortListTest, WithoutTheMapTheListsAreEmptyAndJobsDoNotStart) {
    SerialMap map;
    map.Remove();
    DialogProgram app(Zentrik());
    ASSERT_TRUE(app.Started());
    // A firmware path is set, so the port is the one input the jobs lack.
    app.Type(app.Control(kFirmwarePath), L"C:\\firmware.hex");
    for (int radio : {kRadioBt, kRadioUsb}) {
        ASSERT_TRUE(app.Click(app.Control(radio)));
        EXPECT_TRUE(DialogProgram::Entries(PortList(app)).empty());
        EXPECT_EQ(DialogProgram::Selection(PortList(app)), CB_ERR);
        ASSERT_TRUE(app.Click(app.Control(kUpdate)));
        ASSERT_TRUE(app.Click(app.Control(kRead)));
        ASSERT_TRUE(app.Sync());
        // No output and all job controls still enabled show that neither click started a job.
        EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), L"");
        EXPECT_TRUE(JobControlsEnabled(app, true));
    }
}

TEST(PortListTest, RefreshKeepsTheSelectedIndexWhereItStillExists) {
    const std::vector<std::wstring> four = {L"COM1", L"COM2", L"COM3", L"COM4"};
    // picked is the index chosen before Refresh; selected is the index expected after it.
    const struct {
        int picked;
        std::vector<std::wstring> after;
        int selected;
    } cases[] = {
        {3, {L"COM5", L"COM6"}, 0},  // gone: the first
        {1, {L"COM5", L"COM6"}, 1},  // the index, not the name
        {2, {L"COM9", L"COM8", L"COM7"}, 2},
        {1, {}, CB_ERR},  // empty list: nothing
    };
    // A fresh map and program per case, so no case sees another's selection.
    for (const auto& c : cases) {
        SerialMap map;
        map.Replace(four);
        DialogProgram app(Zentrik());
        ASSERT_TRUE(app.Started());
        ASSERT_TRUE(app.Pick(PortList(app), c.picked));
        // The map changes after start, so only Refresh can bring the new names into the list.
        map.Replace(c.after);
        ASSERT_TRUE(app.Click(app.PanelControl(kRefresh)));
        EXPECT_EQ(DialogProgram::Entries(PortList(app)), c.after) << c.picked;
        EXPECT_EQ(DialogProgram::Selection(PortList(app)), c.selected) << c.picked;
        // The other serial panel is not touched.
        ASSERT_TRUE(app.Click(app.Control(kRadioUsb)));
        EXPECT_EQ(DialogProgram::Entries(PortList(app)), four);
        EXPECT_EQ(DialogProgram::Selection(PortList(app)), 0);
    }
}

TEST(PortListTest, SerialPanelsStartAlikeAndKeepSeparateSelections) {
    SerialMap map;
    map.Replace({L"COM4", L"COM5", L"COM6"});
    DialogProgram app(Zentrik());
    ASSERT_TRUE(app.Started());
    // On the BT panel shown at start, pick COM6 and 9600 baud.
    ASSERT_TRUE(app.Pick(PortList(app), 2));
    ASSERT_TRUE(app.Pick(app.PanelControl(kBaudList), std::wstring(L"9600")));

    ASSERT_TRUE(app.Click(app.Control(kRadioUsb)));
    EXPECT_EQ(DialogProgram::Entries(PortList(app)),
              (std::vector<std::wstring>{L"COM4", L"COM5", L"COM6"}));
    EXPECT_EQ(DialogProgram::Selection(PortList(app)), 0);
    // The USB panel starts from its own defaults, index 0 and 115200, despite the BT panel's
    // choices.
    EXPECT_EQ(DialogProgram::Text(app.PanelControl(kBaudList)), L"115200");
    ASSERT_TRUE(app.Pick(PortList(app), 1));

    // Back on BT, its index 2 and 9600 remain, unaffected by picking index 1 on USB.
    ASSERT_TRUE(app.Click(app.Control(kRadioBt)));
    EXPECT_EQ(DialogProgram::Selection(PortList(app)), 2);
    EXPECT_EQ(DialogProgram::Text(app.PanelControl(kBaudList)), L"9600");
}

}  // namespace
}  // namespace zentrik::testing
