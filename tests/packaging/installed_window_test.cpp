// The window program as the installer put it down: started from its
// installed path (ZENTRIK_INSTALLED_PROGRAM), it updates the simulated
// adapter on the link in ZENTRIK_SIM_LINK through its controls, and keeps
// its caption. With ZENTRIK_SCREENSHOT set, the window is saved there (BMP).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialog_ids.h"
#include "dialog_steps.h"
#include "engine/device_table.h"
#include "screen_capture.h"
#include "sim/firmware_writer.h"
#include "support/temp_folder.h"
#include "window_driver.h"

namespace zentrik::testing {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(InstalledWindowTest, UpdatesTheAdapterFromItsInstalledPath) {
    const std::string program = Environment("ZENTRIK_INSTALLED_PROGRAM");
    const std::string link = Environment("ZENTRIK_SIM_LINK");
    ASSERT_FALSE(program.empty() || link.empty())
        << "set ZENTRIK_INSTALLED_PROGRAM and run through with-adapter-sim";

    TempFolder folder;
    FirmwarePlan plan = PlanForKind(kKindKelo03);
    plan.dataRecords = 9;
    const WrittenFirmware written = WriteFirmware(plan);
    ASSERT_EQ(written.error, "");
    const std::filesystem::path firmware = folder.Root() / "firmware.hex";
    std::ofstream(firmware, std::ios::binary) << written.text;

    DialogProgram app(Widen(program));
    ASSERT_TRUE(app.Started()) << program;
    EXPECT_EQ(DialogProgram::Text(app.Window()), L"ZentrikFwUpdater v4.0");
    ASSERT_TRUE(ChooseLink(app, link)) << link;
    app.Type(app.Control(kFirmwarePath), firmware.wstring());
    ASSERT_TRUE(RunJob(app, kUpdate));
    const std::wstring output = DialogProgram::Text(app.Control(kOutput));
    const std::wstring finished = L"File download finished!\r\n";
    EXPECT_TRUE(output.size() >= finished.size() &&
                output.compare(output.size() - finished.size(), finished.size(), finished) == 0)
        << output.c_str();
    EXPECT_EQ(app.ProgressPosition(kProgress), 100);

    const std::string screenshot = Environment("ZENTRIK_SCREENSHOT");
    if (!screenshot.empty()) {
        EXPECT_TRUE(SaveWindowImage(app.Window(), Widen(screenshot)));
    }
    app.CloseBox();
    EXPECT_EQ(app.WaitForExit(), 0);
}

}  // namespace
}  // namespace zentrik::testing
