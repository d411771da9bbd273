// The dialog programs against the native simulated adapter, over the link
// that the wrapper names in ZENTRIK_SIM_LINK (TCP on 127.0.0.1, or a Wine
// COM port backed by a pty), for the model in ZENTRIK_SIM_MODEL. Each suite
// runs against a fresh adapter (tests/ui/CMakeLists.txt), since an update
// changes the versions the adapter reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dialog_ids.h"
#include "dialog_steps.h"
#include "engine/device_table.h"
#include "sim/firmware_writer.h"
#include "support/environment_variable.h"
#include "support/temp_folder.h"
#include "window_driver.h"

namespace zentrik::testing {
namespace {

// tests/ui/CMakeLists.txt starts the 11xx adapter with --lines 9 to match.
constexpr int kDataRecords = 9;

struct FamilyCase {
    const char* model;
    int kind;
    const char* readOutput;
    const char* updateOutput;
};

const FamilyCase kFamilies[] = {
    {"Kelo03", kKindKelo03,
     "Port is opened!\r\ndevice version:KeloXX V4.0.05\r\r\r\nAdapter version:KeloPro "
     "v4.0.05\r\r\r\n",
     "Port is opened!\r\ndevice version:KeloXX V4.0.05\r\r\r\nDevice connection ok!\r\n"
     "device version:KeloXX V4.0.06\r\r\r\nFile download finished!\r\n"},
    {"BXQ3322", kKindBxq3322,
     "Port is opened!\r\ndevice version:BXQ3322 V1.0.3\r\r\r\n"
     "Adapter version:Zentrik FS v2.3.01\r\r\r\n",
     "Port is opened!\r\ndevice version:BXQ3322 V1.0.3\r\r\r\nChange the baud rate to 2Mbps!\r\n"
     "device version:BXQ3322 V1.0.3\r\r\r\nFile download finished!\r\n"},
    {"BXQ1103", kKindBxq1103,
     "Port is opened!\r\ndevice version:BXQ1103 V1.0.1\r\r\r\n"
     "Adapter version:Zentrik OBD v1.0.1\r\r\r\n",
     "Port is opened!\r\nDevice connection ok!\r\ndevice version:BXQ1103 V1.0.1\r\r\r\n"
     "device version:BXQ1103 V1.0.1\r\r\r\nFile download finished!\r\n"},
};

// Writes a firmware file for kind with dataRecords data records into
// folder/name and returns its path.
std::filesystem::path WriteFirmwareFile(const std::filesystem::path& folder, int kind,
                                        const std::wstring& name, int dataRecords) {
    FirmwarePlan plan = PlanForKind(kind);
    plan.dataRecords = dataRecords;
    const WrittenFirmware written = WriteFirmware(plan);
    EXPECT_EQ(written.error, "");
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << written.text;
    return path;
}

class SimJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        link_ = EnvironmentVariable("ZENTRIK_SIM_LINK");
        ASSERT_FALSE(link_.empty()) << "run through with-adapter-sim";
    }
    // Starts the program and chooses the adapter's link in it.
    std::unique_ptr<DialogProgram> StartWithLink(const wchar_t* program = L"ZentrikFwUpdater.exe") {
        auto app = std::make_unique<DialogProgram>(SiblingProgram(program));
        EXPECT_TRUE(app->Started() && ChooseLink(*app, link_));
        return app;
    }
    // Writes a firmware file for kind and puts its path into the window.
    void ChooseFirmware(const DialogProgram& app, int kind,
                        const std::wstring& name = L"firmware.hex",
                        const std::wstring& subfolder = L"", int dataRecords = kDataRecords) const {
        std::filesystem::path folder = std::filesystem::path(folder_.Path(""));
        if (!subfolder.empty()) {
            folder /= subfolder;
        }
        app.Type(app.Control(kFirmwarePath),
                 WriteFirmwareFile(folder, kind, name, dataRecords).wstring());
    }
    static std::wstring Output(const DialogProgram& app) {
        return DialogProgram::Text(app.Control(kOutput));
    }
    static bool EndsWith(const std::wstring& text, const std::wstring& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    std::string link_;
    TempFolder folder_;
};

// A read, then an update of the adapter's family: the exact Output and the
// final progress; then closing the idle window ends the program normally.
using FamilyJobTest = SimJobTest;

TEST_F(FamilyJobTest, ReadThenUpdate) {
    const std::string model = EnvironmentVariable("ZENTRIK_SIM_MODEL");
    const FamilyCase* family = nullptr;
    for (const FamilyCase& c : kFamilies) {
        family = model == c.model ? &c : family;
    }
    ASSERT_NE(family, nullptr) << "no case for ZENTRIK_SIM_MODEL=\"" << model << "\"";
    const auto app = StartWithLink();
    ASSERT_TRUE(app->Started());

    // Read needs no firmware path.
    ASSERT_TRUE(RunJob(*app, kRead));
    EXPECT_EQ(Output(*app), Widen(family->readOutput));
    EXPECT_EQ(app->ProgressPosition(kProgress), 0);

    ChooseFirmware(*app, family->kind);
    ASSERT_TRUE(RunJob(*app, kUpdate));
    EXPECT_EQ(Output(*app), Widen(std::string(family->readOutput) + family->updateOutput));
    EXPECT_EQ(app->ProgressPosition(kProgress), 100);
    EXPECT_TRUE(JobControlsEnabled(*app, true));

    app->CloseBox();
    EXPECT_EQ(app->WaitForExit(), 0);
}

// Against the main line's basic adapter (Kelo03).
using LineAdapterTest = SimJobTest;

TEST_F(LineAdapterTest, WrongModelFailsAndTheJobButtonsComeBack) {
    const auto app = StartWithLink();
    ChooseFirmware(*app, kKindKelo01);
    ASSERT_TRUE(RunJob(*app, kUpdate));
    const std::wstring output = Output(*app);
    EXPECT_TRUE(
        EndsWith(output, L"**Failed** The upgrade file does not match the device model!\r\n"))
        << output.c_str();
    EXPECT_EQ(output.find(L"File download finished!"), std::wstring::npos);
    EXPECT_TRUE(JobControlsEnabled(*app, true));
    EXPECT_EQ(app->ProgressPosition(kProgress), 4);
}

TEST_F(LineAdapterTest, FirmwareInAFolderWithLettersOutsideAscii) {
    const auto app = StartWithLink();
    ChooseFirmware(*app, kKindKelo03, L"Kelo03 \u00fcber.hex", L"Mise \u00e0 jour \u56fa\u4ef6");
    ASSERT_TRUE(RunJob(*app, kUpdate));
    EXPECT_TRUE(EndsWith(Output(*app), L"File download finished!\r\n")) << Output(*app).c_str();
    EXPECT_EQ(app->ProgressPosition(kProgress), 100);
}

// The pane keeps every text until Clear, well past the edit control's
// default limit of about 32,000 characters.
TEST_F(LineAdapterTest, ReadTextsAppearAfterFortyThousandCharacters) {
    const auto app = StartWithLink();
    std::wstring filler;
    while (filler.size() < 40000) {
        filler += std::wstring(78, L'x') + L"\r\n";
    }
    app->Type(app->Control(kOutput), filler);
    ASSERT_EQ(Output(*app), filler);
    ASSERT_TRUE(RunJob(*app, kRead));
    const std::wstring output = Output(*app);
    ASSERT_GT(output.size(), filler.size());
    EXPECT_EQ(output.substr(0, filler.size()), filler);
    const std::wstring read = output.substr(filler.size());
    EXPECT_EQ(read.rfind(L"Port is opened!\r\ndevice version:KeloXX V4.0.0", 0), 0u)
        << read.c_str();
    EXPECT_NE(read.find(L"\r\r\r\nAdapter version:KeloPro v4.0.0"), std::wstring::npos)
        << read.c_str();
    EXPECT_TRUE(EndsWith(read, L"\r\r\r\n"));
}

// The adapter leaves the second data record unanswered twice, so the job
// waits about 4 s there (two reply time-outs) before it goes on; and it
// answers "VTI" (the adapter version) 1.5 s late.
using SlowAdapterTest = SimJobTest;

TEST_F(SlowAdapterTest, ClearDuringAJobLaterReportsGoToTheEmptyPane) {
    const auto app = StartWithLink();
    ChooseFirmware(*app, kKindKelo03);
    ASSERT_TRUE(app->Click(app->Control(kUpdate)));
    // The first record is through: the job now waits for the second.
    ASSERT_TRUE(DialogProgram::WaitFor([&] { return app->ProgressPosition(kProgress) > 5; }));
    ASSERT_TRUE(app->Click(app->Control(kClear)));
    EXPECT_EQ(Output(*app), L"");
    ASSERT_FALSE(DialogProgram::Enabled(app->Control(kUpdate))) << "the job ended before Clear";
    ASSERT_TRUE(
        DialogProgram::WaitFor([&] { return DialogProgram::Enabled(app->Control(kUpdate)); }));
    EXPECT_EQ(Output(*app), L"device version:KeloXX V4.0.06\r\r\r\nFile download finished!\r\n");
    EXPECT_EQ(app->ProgressPosition(kProgress), 100);
}

TEST_F(SlowAdapterTest, ReportsWhileTheWindowIsHiddenAreDropped) {
    const auto app = StartWithLink();
    ASSERT_TRUE(app->Click(app->Control(kRead)));
    const std::wstring shown = L"Port is opened!\r\ndevice version:";
    ASSERT_TRUE(DialogProgram::WaitFor([&] { return Output(*app).rfind(shown, 0) == 0; }));
    // The job now waits for the adapter version.
    ShowWindow(app->Window(), SW_HIDE);
    ASSERT_TRUE(
        DialogProgram::WaitFor([&] { return DialogProgram::Enabled(app->Control(kUpdate)); }));
    ShowWindow(app->Window(), SW_SHOW);
    const std::wstring output = Output(*app);
    EXPECT_EQ(output.rfind(shown, 0), 0u) << output.c_str();
    EXPECT_EQ(output.find(L"Adapter version:"), std::wstring::npos) << output.c_str();
}

// The adapter never answers the second data record.
using StuckAdapterTest = SimJobTest;

TEST_F(StuckAdapterTest, CloseDuringAJobEndsTheProgramAtOnceAndNotAsSuccess) {
    const auto app = StartWithLink();
    ChooseFirmware(*app, kKindKelo03);
    ASSERT_TRUE(app->Click(app->Control(kUpdate)));
    ASSERT_TRUE(DialogProgram::WaitFor([&] { return app->ProgressPosition(kProgress) > 5; }));
    ASSERT_FALSE(DialogProgram::Enabled(app->Control(kUpdate)));
    EXPECT_EQ(JobControlsNotIn(*app, false), std::vector<std::string>());
    app->CloseBox();
    EXPECT_EQ(app->WaitForExit(), 1);
}

// The adapter answers the first record of every pair with garbage once
// (tests/ui/CMakeLists.txt), so a line download of kFloodPairs pairs reports
// a failure text for each pair and still finishes.
using FloodAdapterTest = SimJobTest;
constexpr int kFloodPairs = 2000;

TEST_F(FloodAdapterTest, EveryTextInOrderBeforeTheControlsComeBack) {
    const auto app = StartWithLink();
    // With the information record, every record goes in a pair.
    ChooseFirmware(*app, kKindKelo03, L"flood.hex", L"", 2 * kFloodPairs - 1);

    std::wstring expected =
        L"Port is opened!\r\ndevice version:KeloXX V4.0.05\r\r\r\nDevice connection ok!\r\n";
    for (int pair = 0; pair < kFloodPairs; ++pair) {
        expected += L"**Failed** Reply error on " + std::to_wstring(2 * pair) + L" line!\r\n";
    }
    expected += L"device version:KeloXX V4.0.06\r\r\r\nFile download finished!\r\n";
    // Read at once: the pane must be whole when Update is back on.
    ASSERT_TRUE(RunJob(*app, kUpdate));
    const std::wstring output = Output(*app);
    EXPECT_EQ(app->ProgressPosition(kProgress), 100);
    const auto differ =
        std::mismatch(expected.begin(), expected.end(), output.begin(), output.end());
    EXPECT_TRUE(differ.first == expected.end() && differ.second == output.end())
        << "the pane differs from character " << (differ.first - expected.begin())
        << " on: " << std::wstring(differ.second, output.end()).substr(0, 80).c_str();
}

// KeloFwUpdater against the older line's adapter of kind 0 (Kelo03).
using KeloTest = SimJobTest;

TEST_F(KeloTest, UpdatesAKindZeroAdapterAndRefusesA33xFile) {
    const auto app = StartWithLink(L"KeloFwUpdater.exe");
    ChooseFirmware(*app, kKindKelo03);
    ASSERT_TRUE(RunJob(*app, kUpdate));
    EXPECT_EQ(Output(*app),
              L"Port is opened!\r\nDevice connection ok!\r\nFile download finished!\r\n");
    EXPECT_EQ(app->ProgressPosition(kProgress), 100);

    ASSERT_TRUE(app->Click(app->Control(kClear)));
    ChooseFirmware(*app, kKindBxq3322, L"33x.hex");
    ASSERT_TRUE(RunJob(*app, kUpdate));
    EXPECT_EQ(Output(*app), L"Port is opened!\r\n**Failed** update file format error!\r\n");
    EXPECT_EQ(app->ProgressPosition(kProgress), 2);
    EXPECT_TRUE(JobControlsEnabled(*app, true));
}

}  // namespace
}  // namespace zentrik::testing
