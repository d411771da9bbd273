// ui-station-run: works ZentrikFwStation.exe against the simulated adapters
// that with-adapter-sims put behind Wine COM ports (ZENTRIK_SIM_LINKS), as a
// line engineer does: the rows of those ports ticked, a firmware file for
// the BXQ3312, Start, until every row has ended.
//   ui-station-run --shots FOLDER RECORDS  saves ZentrikFwStation-running.bmp
//                                          (mid-way) and -finished.bmp there
//   ui-station-run --time RECORDS          prints the time from Start until
//                                          every row ended, and how each ended
// Exit code 0 when every step worked.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialog_steps.h"
#include "engine/device_table.h"
#include "screen_capture.h"
#include "sim/firmware_writer.h"
#include "station_steps.h"
#include "ui/station/station_ids.h"

namespace {

using namespace zentrik::testing;

int Fail(const char* step) {
    std::fprintf(stderr, "ui-station-run: %s\n", step);
    return 1;
}

bool Save(HWND window, const std::filesystem::path& folder, const std::wstring& name) {
    // Lets the window finish painting what the last step changed.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    return SaveWindowImage(window, (folder / (name + L".bmp")).wstring());
}

// From the counts line alone, one message a look, so that looking does not
// slow the window down: every row started has ended.
bool AllEnded(const Station& station, size_t rows) {
    int finished = 0, failed = 0, stopped = 0, running = -1;
    return std::sscanf(Narrow(station.Counts()).c_str(),
                       "Finished: %d Failed: %d Stopped: %d Running: %d", &finished, &failed,
                       &stopped, &running) == 4 &&
           running == 0 && static_cast<size_t>(finished + failed + stopped) == rows;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool shots = argc == 4 && std::wstring(argv[1]) == L"--shots";
    const bool timed = argc == 3 && std::wstring(argv[1]) == L"--time";
    if (!shots && !timed) {
        std::fprintf(stderr, "usage: ui-station-run --shots FOLDER RECORDS | --time RECORDS\n");
        return 2;
    }
    const int records = static_cast<int>(std::wcstol(argv[argc - 1], nullptr, 10));
    std::vector<std::string> ports;
    for (const std::string& link : SimLinks()) {
        ports.push_back(ComPortOf(link));
    }
    if (ports.empty() || records <= 0) {
        return Fail("run through with-adapter-sims with COM ports, and a record count");
    }

    zentrik::FirmwarePlan plan = zentrik::PlanForKind(zentrik::kKindBxq3312);
    plan.dataRecords = records;
    const zentrik::WrittenFirmware written = zentrik::WriteFirmware(plan);
    // Where a line engineer might keep it (C: is inside the Wine prefix).
    const std::filesystem::path firmware = L"C:\\Firmware\\BXQ3312 V2.2.30.hex";
    const std::filesystem::path results = L"C:\\Firmware\\line 3.csv";
    std::filesystem::create_directories(firmware.parent_path());
    std::ofstream(firmware, std::ios::binary) << written.text;
    std::filesystem::remove(results);

    Station station;
    if (!station.Started()) {
        return Fail("the station did not come up");
    }
    station.TypeFirmware(firmware.wstring());
    station.TypeResults(results.wstring());
    if (!station.TickOnly(ports)) {
        return Fail("cannot tick the adapters' rows");
    }
    const DWORD start = GetTickCount();
    if (!station.App().Click(station.Control(IDC_ST_START))) {
        return Fail("Start is off");
    }
    if (shots) {
        if (!station.WaitForProgress(ports[0], 40) ||
            !Save(station.App().Window(), argv[2], L"ZentrikFwStation-running")) {
            return Fail("no picture of the run");
        }
    }
    // Meanwhile, how long the window takes at worst to take a sent message,
    // as the system asks before it calls a window "not responding".
    DWORD slowestAnswerMs = 0;
    DWORD ms = 0;
    if (!DialogProgram::WaitFor([&] {
            const DWORD asked = GetTickCount();
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(station.App().Window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
            const DWORD answered = GetTickCount();
            slowestAnswerMs = std::max(slowestAnswerMs, answered - asked);
            ms = answered - start;
            return AllEnded(station, ports.size());
        })) {
        return Fail("the rows did not end");
    }
    if (shots && !Save(station.App().Window(), argv[2], L"ZentrikFwStation-finished")) {
        return Fail("no picture of the finished run");
    }
    if (timed) {
        std::printf("%zu adapter(s), %d records each, through the window: %.2f s\n", ports.size(),
                    records, ms / 1000.0);
        std::printf("the window answered a sent message within %lu ms at worst\n",
                    static_cast<unsigned long>(slowestAnswerMs));
        for (const StationRowText& row : station.Rows()) {
            if (row.state != "waiting") {
                std::printf("  %-8s %-9s %s\n", row.port.c_str(), row.state.c_str(),
                            row.detail.c_str());
            }
        }
    }
    station.App().CloseBox();
    return station.App().WaitForExit() == 0 ? 0 : Fail("the station did not end normally");
}
