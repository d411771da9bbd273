// Both dialog programs without an adapter: what they show when they start,
// the About box, the link panels, Enter and Esc, the links that never reach
// an adapter or take long to fail, and an adapter played by the test.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_ids.h"
#include "dialog_steps.h"
#include "stalled_listener.h"
#include "support/tcp_listener.h"
#include "window_driver.h"

namespace zentrik::testing {
namespace {

struct ProductCase {
    const wchar_t* program;
    const wchar_t* caption;
    const wchar_t* aboutCaption;
    const wchar_t* aboutLine;
    const wchar_t* menuEntry;
    bool hasRead;
    const wchar_t* baudRate;
};

const ProductCase kProducts[] = {
    {L"ZentrikFwUpdater.exe", L"ZentrikFwUpdater v4.0", L"About ZentrikFwUpdater",
     L"ZentrikFwUpdater v4.0", L"&About ZentrikFwUpdater...", true, L"115200"},
    {L"KeloFwUpdater.exe", L"KeloFwUpdater v3.0", L"About KeloFwUpdater",
     L"KeloFwUpdater Version 3.0", L"&About KeloFwUpdater...", false, L"38400"},
};

const std::vector<std::wstring> kBaudRates = {
    L"9600",   L"19200",  L"38400",   L"57600",   L"115200",  L"230400", L"256000",
    L"460800", L"500000", L"1000000", L"2000000", L"4000000", L"8000000"};

const wchar_t kParameterError[] = L"**Failed** Port parameter error!\r\n";
const wchar_t kConnectionError[] = L"**Failed** Port connection error!\r\n";

// How long a test watches the window while a link opens, and how long the
// window may take to answer: far above the few milliseconds it needs, far
// below the minutes a connect to a full queue hangs.
constexpr int kWatchProbes = 20;
constexpr int kWatchGapMs = 100;
constexpr int kAnswerLimitMs = 2000;

std::vector<HWND> PanelsWith(const DialogProgram& app, int id) {
    std::vector<HWND> found;
    for (HWND panel : app.Panels()) {
        if (GetDlgItem(panel, id) != nullptr) {
            found.push_back(panel);
        }
    }
    return found;
}

std::wstring ResourceString(const std::wstring& program, UINT id) {
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    wchar_t text[256] = {};
    if (module != nullptr) {
        LoadStringW(module, id, text, 256);
        FreeLibrary(module);
    }
    return text;
}

std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        texts.push_back(DialogProgram::Text(child));
    }
    return texts;
}

// A TCP port on 127.0.0.1 that nothing listens on: taken, then given back.
int ClosedTcpPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(s);
    return ntohs(address.sin_port);
}

class ProductTest : public ::testing::TestWithParam<ProductCase> {
  protected:
    std::wstring Program() const { return SiblingProgram(GetParam().program); }
};

TEST_P(ProductTest, OpensWithItsDefaults) {
    const ProductCase& product = GetParam();
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    EXPECT_EQ(DialogProgram::Text(app.Window()), product.caption);
    EXPECT_EQ(app.Control(kRead) != nullptr, product.hasRead);
    EXPECT_EQ(ResourceString(Program(), 101), product.menuEntry);

    EXPECT_TRUE(DialogProgram::Checked(app.Control(kRadioBt)));
    EXPECT_FALSE(DialogProgram::Checked(app.Control(kRadioUsb)));
    EXPECT_FALSE(DialogProgram::Checked(app.Control(kRadioWifi)));
    EXPECT_EQ(app.Focus(), app.Control(kUpdate));
    EXPECT_EQ(DialogProgram::Text(app.Control(kFirmwarePath)), L"");
    EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), L"");
    EXPECT_EQ(app.ProgressPosition(kProgress), 0);
    EXPECT_TRUE(JobControlsEnabled(app, true));

    ASSERT_EQ(app.Panels().size(), 3u);
    const std::vector<HWND> serial = PanelsWith(app, kRefresh);
    ASSERT_EQ(serial.size(), 2u);
    ASSERT_NE(app.VisiblePanel(), nullptr);
    EXPECT_NE(GetDlgItem(app.VisiblePanel(), kRefresh), nullptr) << "BT shows a serial panel";
    for (HWND panel : serial) {
        HWND baud = GetDlgItem(panel, kBaudList);
        EXPECT_EQ(DialogProgram::Entries(baud), kBaudRates);
        ASSERT_GE(DialogProgram::Selection(baud), 0);
        EXPECT_EQ(DialogProgram::Entries(baud)[DialogProgram::Selection(baud)], product.baudRate);
        EXPECT_EQ(DialogProgram::Entries(GetDlgItem(panel, kPortList)),
                  DialogProgram::Entries(GetDlgItem(serial[0], kPortList)));
    }
    const std::vector<HWND> network = PanelsWith(app, kIpPort);
    ASSERT_EQ(network.size(), 1u);
    EXPECT_EQ(DialogProgram::Text(GetDlgItem(network[0], kIpAddress)), L"192.168.0.10");
    EXPECT_EQ(DialogProgram::Text(GetDlgItem(network[0], kIpPort)), L"35000");
}

TEST_P(ProductTest, AboutBoxFromTheSystemMenu) {
    const ProductCase& product = GetParam();
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    app.SystemCommand(0x10);
    HWND about = nullptr;
    ASSERT_TRUE(DialogProgram::WaitFor(
        [&] { return (about = app.FindOwnedWindow(product.aboutCaption)) != nullptr; }));
    const std::vector<std::wstring> texts = ChildTexts(about);
    EXPECT_NE(std::find(texts.begin(), texts.end(), product.aboutLine), texts.end());
    ASSERT_TRUE(app.Click(GetDlgItem(about, IDOK)));
    EXPECT_TRUE(DialogProgram::WaitFor([&] { return !IsWindow(about); }));
    EXPECT_TRUE(IsWindowVisible(app.Window()));
    app.CloseBox();
    EXPECT_EQ(app.WaitForExit(), 0);
}

// The entry the window appends to the system menu, picked there as a person
// would with the keyboard: Alt+Space, Up (from the first entry to the last),
// Enter. Its letter A is no way to it: Wine's own "About Wine" comes first.
TEST_P(ProductTest, AboutBoxThroughTheSystemMenuEntry) {
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    const HWND menu = app.OpenSystemMenu();
    ASSERT_NE(menu, nullptr);
    DialogProgram::PressMenuKey(menu, VK_UP);
    DialogProgram::PressMenuKey(menu, VK_RETURN);
    HWND about = nullptr;
    ASSERT_TRUE(DialogProgram::WaitFor(
        [&] { return (about = app.FindOwnedWindow(GetParam().aboutCaption)) != nullptr; }));
    EXPECT_FALSE(IsWindowVisible(menu));
    ASSERT_TRUE(app.Click(GetDlgItem(about, IDOK)));
    EXPECT_TRUE(DialogProgram::WaitFor([&] { return !IsWindow(about); }));
    app.CloseBox();
    EXPECT_EQ(app.WaitForExit(), 0);
}

TEST_P(ProductTest, RadioButtonsShowOnePanel) {
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    const std::vector<HWND> serial = PanelsWith(app, kRefresh);
    const std::vector<HWND> network = PanelsWith(app, kIpPort);
    ASSERT_EQ(serial.size(), 2u);
    ASSERT_EQ(network.size(), 1u);
    const HWND bt = app.VisiblePanel();
    const HWND usb = serial[0] == bt ? serial[1] : serial[0];
    const struct {
        int radio;
        HWND panel;
    } steps[] = {
        {kRadioUsb, usb}, {kRadioWifi, network[0]}, {kRadioBt, bt}, {kRadioWifi, network[0]}};
    for (const auto& step : steps) {
        ASSERT_TRUE(app.Click(app.Control(step.radio)));
        EXPECT_EQ(app.VisiblePanel(), step.panel) << "radio " << step.radio;
        for (int radio : {kRadioBt, kRadioUsb, kRadioWifi}) {
            EXPECT_EQ(DialogProgram::Checked(app.Control(radio)), radio == step.radio);
        }
    }
}

TEST_P(ProductTest, EnterAndUpdateWithoutAPathDoNothingEscCloses) {
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(ChooseLink(app, "tcp|127.0.0.1:" + std::to_string(ClosedTcpPort())));
    ASSERT_TRUE(app.Click(app.Control(kUpdate)));
    app.PressEnter();
    ASSERT_TRUE(app.Sync()) << "Enter closed the window";
    EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), L"");
    EXPECT_EQ(app.ProgressPosition(kProgress), 0);
    EXPECT_TRUE(JobControlsEnabled(app, true));

    app.PressEscape();
    EXPECT_EQ(app.WaitForExit(), 0);
}

TEST_P(ProductTest, LinkThatCannotBeOpenedShowsWhyAndStaysEnabled) {
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(ChooseLink(app, "tcp|127.0.0.1:" + std::to_string(ClosedTcpPort())));
    app.Type(app.Control(kFirmwarePath), L"C:\\firmware.hex");
    ASSERT_TRUE(RunJob(app, kUpdate));
    std::wstring expected = kConnectionError;
    if (GetParam().hasRead) {
        ASSERT_TRUE(RunJob(app, kRead));
        expected += kConnectionError;
    }
    EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), expected);
    EXPECT_TRUE(JobControlsEnabled(app, true));
    EXPECT_EQ(app.ProgressPosition(kProgress), 0);
}

// A Wi-Fi link whose connects hang (nothing takes them off a full queue):
// the window keeps answering with every job control off and nothing shown
// yet; once the listener is gone the open fails with the same text as a
// refused one, and the controls come back.
TEST_P(ProductTest, LinkThatTakesLongToFailLeavesTheWindowAnswering) {
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    app.Type(app.Control(kFirmwarePath), L"C:\\firmware.hex");
    std::vector<int> jobs = {kUpdate};
    if (GetParam().hasRead) {
        jobs.push_back(kRead);
    }
    for (int job : jobs) {
        StalledListener adapter;
        ASSERT_TRUE(adapter.ok());
        ASSERT_TRUE(ChooseLink(app, "tcp|127.0.0.1:" + std::to_string(adapter.Port())));
        ASSERT_TRUE(app.Click(app.Control(kClear)));
        // Posted: a window that opens the link itself would not return from a sent click.
        ASSERT_TRUE(app.ClickAndGoOn(app.Control(job)));
        ASSERT_TRUE(
            DialogProgram::WaitFor([&] { return !DialogProgram::Enabled(app.Control(kUpdate)); }));
        for (int probe = 0; probe < kWatchProbes; ++probe) {
            ASSERT_TRUE(app.Answers(kAnswerLimitMs)) << "job " << job << ", probe " << probe;
            Sleep(kWatchGapMs);
        }
        EXPECT_EQ(JobControlsNotIn(app, false), std::vector<std::string>()) << "job " << job;
        EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), L"");

        adapter.Close();
        ASSERT_TRUE(
            DialogProgram::WaitFor([&] { return DialogProgram::Enabled(app.Control(kUpdate)); }));
        EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), kConnectionError) << "job " << job;
        EXPECT_EQ(JobControlsNotIn(app, true), std::vector<std::string>()) << "job " << job;
    }
}

// Closing the window while a link opens ends the program at once, not after
// the connects' time-outs (minutes here), and not as a success.
TEST_P(ProductTest, CloseWhileALinkOpensEndsAtOnceAndNotAsSuccess) {
    StalledListener adapter;
    ASSERT_TRUE(adapter.ok());
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(ChooseLink(app, "tcp|127.0.0.1:" + std::to_string(adapter.Port())));
    app.Type(app.Control(kFirmwarePath), L"C:\\firmware.hex");
    ASSERT_TRUE(app.ClickAndGoOn(app.Control(kUpdate)));
    ASSERT_TRUE(
        DialogProgram::WaitFor([&] { return !DialogProgram::Enabled(app.Control(kUpdate)); }));
    ASSERT_TRUE(app.Answers(kAnswerLimitMs));
    app.CloseBox();
    EXPECT_EQ(app.WaitForExit(), 1);
}

// A path that the process's code page cannot hold exactly (under Wine it is
// UTF-8, which holds everything but a lone surrogate) is refused with the
// text of a file that cannot be read, before the link is tried.
TEST_P(ProductTest, PathTheEngineCannotBeGivenIsRefusedBeforeTheLink) {
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(ChooseLink(app, "tcp|127.0.0.1:" + std::to_string(ClosedTcpPort())));
    app.Type(app.Control(kFirmwarePath), L"C:\\fw\xd800.hex");
    ASSERT_TRUE(RunJob(app, kUpdate));
    EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), L"**Failed** File is Invalid!\r\n");
    EXPECT_EQ(JobControlsNotIn(app, true), std::vector<std::string>());
}

// The connection string "tcp|ADDRESS:PORT" holds at most 255 characters.
TEST_P(ProductTest, WifiTextsThatDoNotFitAreRefusedNotCut) {
    const struct {
        size_t addressLength;
        const wchar_t* output;
    } cases[] = {
        {249, kConnectionError},  // 4 + 249 + 1 + 1 = 255: fits, reaches the engine
        {250, kParameterError},   // 256: refused before anything is opened
        {300, kParameterError},
    };
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(app.Click(app.Control(kRadioWifi)));
    app.Type(app.Control(kFirmwarePath), L"C:\\firmware.hex");
    for (const auto& c : cases) {
        ASSERT_TRUE(app.Click(app.Control(kClear)));
        app.Type(app.PanelControl(kIpAddress), std::wstring(c.addressLength, L'1'));
        app.Type(app.PanelControl(kIpPort), L"1");
        ASSERT_TRUE(RunJob(app, kUpdate));
        EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)), c.output) << c.addressLength;
        EXPECT_TRUE(JobControlsEnabled(app, true));
    }
}

// "Browse..." opens the common open-file box; what is chosen there becomes
// the path, and Cancel leaves the path as it was.
TEST_P(ProductTest, BrowseTakesTheChosenFile) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring file = std::wstring(folder) + L"zentrik-browse-test.hex";
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DialogProgram app(Program());
    ASSERT_TRUE(app.Started());
    app.Type(app.Control(kFirmwarePath), L"C:\\before.hex");
    for (bool confirm : {false, true}) {
        ASSERT_TRUE(app.ClickAndGoOn(app.Control(kBrowse)));
        HWND box = nullptr;
        ASSERT_TRUE(DialogProgram::WaitFor(
            [&] { return (box = app.FindOwnedWindow(L"Open")) != nullptr; }));
        if (confirm) {
            // The file name field: a combo box in the Explorer-style box, an
            // edit in older ones.
            HWND name = GetDlgItem(box, 0x47C);
            app.Type(name != nullptr ? name : GetDlgItem(box, 0x480), file);
        }
        ASSERT_TRUE(app.Click(GetDlgItem(box, confirm ? IDOK : IDCANCEL)));
        ASSERT_TRUE(DialogProgram::WaitFor([&] { return !IsWindow(box); }));
        EXPECT_EQ(DialogProgram::Text(app.Control(kFirmwarePath)),
                  confirm ? file : L"C:\\before.hex");
    }
    DeleteFileW(file.c_str());
}

// The test plays the adapter: its version reply holds bytes of 0x80 and
// above (C1 controls, Latin-1 letters, a UTF-8 sequence, bytes UTF-8 never
// uses), and the pane shows each byte as the one character U+0000 + byte.
TEST(AdapterTextTest, BytesAboveAsciiShowOneCharacterEach) {
    TcpListener adapter;
    ASSERT_TRUE(adapter.ok());
    DialogProgram app(SiblingProgram(L"ZentrikFwUpdater.exe"));
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(ChooseLink(app, "tcp|127.0.0.1:" + adapter.PortText()));
    ASSERT_TRUE(app.Click(app.Control(kRead)));
    ASSERT_TRUE(adapter.Accept(kWaitLimitMs));
    EXPECT_EQ(adapter.Receive(7, kWaitLimitMs), "VTVERS\r");
    ASSERT_TRUE(adapter.Send("KeloXX V4.0.05 \x80\x9f\xa0\xc3\xa9\xfe\xff\r\r>"));
    EXPECT_EQ(adapter.Receive(4, kWaitLimitMs), "VTI\r");
    ASSERT_TRUE(adapter.Send("KeloPro v4.0.05 \xe2\x82\xac\r\r>"));
    ASSERT_TRUE(
        DialogProgram::WaitFor([&] { return DialogProgram::Enabled(app.Control(kUpdate)); }));
    EXPECT_EQ(DialogProgram::Text(app.Control(kOutput)),
              L"Port is opened!\r\n"
              L"device version:KeloXX V4.0.05 \u0080\u009f\u00a0\u00c3\u00a9\u00fe\u00ff\r\r\r\n"
              L"Adapter version:KeloPro v4.0.05 \u00e2\u0082\u00ac\r\r\r\n");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProductTest, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<ProductCase>& info) {
                             return info.param.hasRead ? "Zentrik" : "Kelo";
                         });

}  // namespace
}  // namespace zentrik::testing
