// ui-screenshot-tour PROGRAM FOLDER: starts one dialog program, works it as
// a person would against the simulated adapter that the wrapper
// (with-adapter-sim) put behind ZENTRIK_SIM_LINK, and saves three pictures
// into FOLDER as BMP files named after the program: -idle (as it opens,
// with the adapter's COM port picked), -updated (after a finished update, full progress
// bar) and -about (its About box). Exit code 0 when all three were taken.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialog_ids.h"
#include "dialog_steps.h"
#include "engine/device_table.h"
#include "screen_capture.h"
#include "sim/firmware_writer.h"
#include "window_driver.h"

namespace {

using namespace zentrik::testing;

int Fail(const char* step) {
    std::fprintf(stderr, "ui-screenshot-tour: %s\n", step);
    return 1;
}

bool Save(HWND window, const std::filesystem::path& folder, const std::wstring& name) {
    // Lets the window finish painting what the last step changed.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    return SaveWindowImage(window, (folder / (name + L".bmp")).wstring());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ui-screenshot-tour PROGRAM.exe FOLDER\n");
        return 2;
    }
    const std::wstring program = argv[1];
    const std::filesystem::path folder = argv[2];
    const char* link = std::getenv("ZENTRIK_SIM_LINK");
    if (link == nullptr) {
        return Fail("run through with-adapter-sim (no ZENTRIK_SIM_LINK)");
    }
    const std::wstring name = program.substr(0, program.find(L'.'));

    zentrik::FirmwarePlan plan = zentrik::PlanForKind(zentrik::kKindKelo03);
    plan.versionName = "KeloPro_V4.0.06";
    plan.dataRecords = 39;
    const zentrik::WrittenFirmware written = zentrik::WriteFirmware(plan);
    // Where a technician might keep it (C: is inside the Wine prefix).
    const std::filesystem::path firmware = L"C:\\Firmware\\Kelo03 V4.0.06.hex";
    std::filesystem::create_directories(firmware.parent_path());
    std::ofstream(firmware, std::ios::binary) << written.text;

    DialogProgram app(SiblingProgram(program.c_str()));
    if (!app.Started()) {
        return Fail("the program did not come up");
    }
    // A COM port is only picked: the baud rate stays the program's own
    // choice (the adapter takes any rate).
    const std::string linkText = link;
    const bool chosen = linkText.rfind("com|", 0) == 0
                            ? app.Pick(app.PanelControl(kPortList),
                                       Widen(linkText.substr(4, linkText.find(':') - 4)))
                            : ChooseLink(app, linkText);
    if (!chosen) {
        return Fail("cannot choose the link");
    }
    // The focus back on Update, where the window puts it when it opens.
    SendMessageW(app.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(app.Control(kUpdate)), TRUE);
    if (!Save(app.Window(), folder, name + L"-idle")) {
        return Fail("cannot save the idle picture");
    }
    app.Type(app.Control(kFirmwarePath), firmware.wstring());
    if (!RunJob(app, kUpdate) || app.ProgressPosition(kProgress) != 100) {
        return Fail("the update did not finish");
    }
    if (!Save(app.Window(), folder, name + L"-updated")) {
        return Fail("cannot save the updated picture");
    }
    std::filesystem::remove(firmware);

    app.SystemCommand(0x10);
    const std::wstring aboutCaption = L"About " + name;
    HWND about = nullptr;
    if (!DialogProgram::WaitFor(
            [&] { return (about = app.FindOwnedWindow(aboutCaption)) != nullptr; })) {
        return Fail("no About box");
    }
    if (!Save(about, folder, name + L"-about")) {
        return Fail("cannot save the About picture");
    }
    app.Click(GetDlgItem(about, IDOK));
    app.CloseBox();
    return app.WaitForExit() == 0 ? 0 : Fail("the program did not end normally");
}
