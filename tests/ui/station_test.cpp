// ZentrikFwStation under Wine, worked through its window as a line engineer
// does, against simulated adapters on Wine COM ports (with-adapter-sims;
// tests/ui/CMakeLists.txt names the adapters of each suite). Each suite
// runs against fresh adapters: an update changes what they report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "engine/device_table.h"
#include "list_view_rows.h"
#include "sim/firmware_writer.h"
#include "station_steps.h"
#include "support/temp_folder.h"
#include "ui/station/station_ids.h"

namespace zentrik::testing {
namespace {

// Detail texts the station shows for these two failures, compared whole with the rows and with the
// CSV lines.
const char kMismatch[] = "**Failed** The upgrade file does not match the device model!";
const char kStopFailed[] = "**Failed** Request stop download fail,Upgrade again after power on!";

// Binary mode, so nothing is translated and getline splits only on '\n'; a file that cannot be
// opened gives no lines.
std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The CSV lines of one link (the header excluded).
std::vector<std::string> ResultsOf(const std::vector<std::string>& lines, const std::string& link) {
    std::vector<std::string> own;
    for (const std::string& line : lines) {
        // The link must fill a whole field between two commas, so a link that is a prefix of
        // another does not match that other's lines.
        if (line.find("," + link + ",") != std::string::npos) {
            own.push_back(line);
        }
    }
    return own;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length check comes first, so the offset text.size() - tail.size() never wraps below
    // zero.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class StationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty list means the test was run without with-adapter-sims.
        links_ = SimLinks();
        ASSERT_FALSE(links_.empty()) << "run through with-adapter-sims";
        for (const std::string& link : links_) {
            // A "tcp|" link keeps its IP:PORT as address_. Every other link is taken as a COM link
            // and kept by its port name, in the order listed.
            if (link.compare(0, 4, "tcp|") == 0) {
                address_ = link.substr(4);
            } else {
                ports_.push_back(ComPortOf(link));
            }
        }
        FirmwarePlan plan = PlanForKind(kKindBxq3312);
        // With 21 data records, the station's facts report 22 records for this file; the first
        // test checks that count and measures the midway progress against it.
        plan.dataRecords = 21;
        const WrittenFirmware written = WriteFirmware(plan);
        // An empty error means the plan could be written; its text is then saved in the test's
        // temp folder.
        ASSERT_EQ(written.error, "");
        firmware_ = folder_.Root() / L"BXQ3312 V2.2.30.hex";
        std::ofstream(firmware_, std::ios::binary) << written.text;
        // The path is only chosen here: the station writes the file, and the tests read back what
        // it wrote.
        results_ = folder_.Root() / L"line 3.csv";
    }

    // The station up with the file and results chosen and only the
    // simulated adapters' rows ticked.
    void Open(const std::vector<std::string>& ticked) {
        // A fresh station for each Open, started after the firmware file above exists.
        station_ = std::make_unique<Station>();
        ASSERT_TRUE(station_->Started());
        station_->TypeFirmware(firmware_.wstring());
        station_->TypeResults(results_.wstring());
        // Rows of other ports are unticked, so only the listed ports take part in Start.
        ASSERT_TRUE(station_->TickOnly(ticked));
    }

    TempFolder folder_;
    std::vector<std::string> links_;
    std::vector<std::string> ports_;  // of the adapters on COM ports
    std::string address_;             // IP:PORT of the one on TCP, if any
    std::filesystem::path firmware_;
    std::filesystem::path results_;
    std::unique_ptr<Station> station_;
};

// Adapters: BXQ3312; BXQ3311 (another model); BXQ3312 that garbles from record 11.
TEST_F(StationTest, ThreeAdaptersEndTheirOwnWayAndTheResultsAgree) {
    // The first, second and third ports are the three adapters named above, in that order.
    ASSERT_EQ(ports_.size(), 3u);
    Open(ports_);
    const Station& station = *station_;
    // find returning 0 means the facts must begin with the model, not merely contain it.
    EXPECT_EQ(Narrow(station.Facts()).find("Model: BXQ3312"), 0u) << Narrow(station.Facts());
    EXPECT_NE(Narrow(station.Facts()).find("Version: 2230"), std::string::npos);
    EXPECT_NE(Narrow(station.Facts()).find("Records: 22"), std::string::npos);
    ASSERT_TRUE(station.App().Click(station.Control(IDC_ST_START)));
    for (const std::string& port : ports_) {
        // Each port gets its own full bound, so the three ends are awaited one after another.
        EXPECT_TRUE(station.WaitForState(port, EndStates())) << port;
    }
    const std::vector<StationRowText> rows = station.Rows();
    const StationRowText& good = rows[static_cast<size_t>(station.RowOf(ports_[0]))];
    const StationRowText& wrong = rows[static_cast<size_t>(station.RowOf(ports_[1]))];
    const StationRowText& midway = rows[static_cast<size_t>(station.RowOf(ports_[2]))];
    EXPECT_EQ(good.state, "finished");
    EXPECT_EQ(good.progress, "100 %");
    EXPECT_EQ(good.before, "Zentrik FD v2.2.29");
    EXPECT_EQ(good.detail,
              "Verified: the adapter runs version 2230 (\"Zentrik FD v2.2.30\"), the file's "
              "version.");
    EXPECT_EQ(wrong.state, "failed");
    EXPECT_EQ(wrong.detail, kMismatch);
    EXPECT_EQ(midway.state, "failed");
    // 45 is 10 of 22 records: 10 / 22 = 0.4545, shown as a whole percent.
    EXPECT_EQ(midway.progress, "45 %") << "after 10 of 22 records";
    EXPECT_EQ(midway.detail, kStopFailed);
    // The counts line must begin with these three totals, spaced as the window writes them.
    EXPECT_EQ(Narrow(station.Counts()).find("Finished: 1      Failed: 2      Stopped: 0"), 0u)
        << Narrow(station.Counts());

    // The file is for another model: nothing of it reached that adapter.
    const char* logs = std::getenv("ZENTRIK_SIM_LOGS");
    ASSERT_NE(logs, nullptr);
    std::istringstream paths(logs);
    std::string log;
    // ZENTRIK_SIM_LOGS lists one log path per adapter, separated by ';'. Reading twice leaves log
    // at the second path, the adapter of the other model.
    for (int i = 0; i < 2; ++i) {
        std::getline(paths, log, ';');
    }
    for (const std::string& command : Lines(log)) {
        // Neither command may start any line of that adapter's log.
        EXPECT_NE(command.compare(0, 4, "VTBL"), 0) << command;
        EXPECT_NE(command.compare(0, 8, "VTUPDT03"), 0) << command;
    }

    const std::vector<std::string> lines = Lines(results_);
    // A header and one line for each of the three units.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "time,link,unit,version_before,version_after,outcome,detail");
    const std::vector<std::string> goodLines = ResultsOf(lines, links_[0]);
    ASSERT_EQ(goodLines.size(), 1u);
    // The detail holds quotes, so the field is quoted and each inner quote is doubled, as CSV
    // writes it.
    EXPECT_TRUE(EndsWith(goodLines[0],
                         ",1,Zentrik FD v2.2.29,Zentrik FD v2.2.30,finished,"
                         "\"Verified: the adapter runs version 2230 (\"\"Zentrik FD "
                         "v2.2.30\"\"), the file's version.\""))
        << goodLines[0];
    const std::vector<std::string> wrongLines = ResultsOf(lines, links_[1]);
    ASSERT_EQ(wrongLines.size(), 1u);
    // kMismatch has no comma or quote and is written bare; kStopFailed below contains a comma, so
    // it comes quoted.
    EXPECT_TRUE(EndsWith(wrongLines[0], ",failed," + std::string(kMismatch))) << wrongLines[0];
    const std::vector<std::string> midwayLines = ResultsOf(lines, links_[2]);
    ASSERT_EQ(midwayLines.size(), 1u);
    EXPECT_TRUE(EndsWith(midwayLines[0], ",failed,\"" + std::string(kStopFailed) + "\""))
        << midwayLines[0];

    station.App().CloseBox();
    // With no job running, the program exits with 0 without asking anything.
    EXPECT_EQ(station.App().WaitForExit(), 0) << "nothing was running";
}

TEST_F(StationTest, AFileDroppedOntoTheWindowIsReadAsOneTypedIn) {
    Open(ports_);
    // Emptying the path disables Start, so only the drop below can enable it again.
    station_->TypeFirmware(L"");
    EXPECT_FALSE(DialogProgram::Enabled(station_->Control(IDC_ST_START)));
    // The drop goes to the main window, not to the path box.
    ASSERT_TRUE(DropFile(station_->App().Window(), firmware_.wstring()));
    EXPECT_TRUE(DialogProgram::WaitFor([&] {
        return Narrow(station_->Facts()).compare(0, 14, "Model: BXQ3312") == 0;
    })) << Narrow(station_->Facts());
    // The dropped path must land in the path box unchanged.
    EXPECT_EQ(DialogProgram::Text(station_->Control(IDC_ST_FIRMWARE)), firmware_.wstring());
    EXPECT_TRUE(DialogProgram::Enabled(station_->Control(IDC_ST_START)));
    // Enter (in the address box, say) never starts a whole tray of updates.
    station_->App().PressEnter();
    // Sync returns once the posted Enter keys have been handled, so the rows read next show
    // whether Enter started anything.
    ASSERT_TRUE(station_->Sync());
    for (const StationRowText& row : station_->Rows()) {
        EXPECT_EQ(row.state, "waiting") << row.port;
    }
    station_->App().CloseBox();
    EXPECT_EQ(station_->App().WaitForExit(), 0);
}

TEST_F(StationTest, AFileNoFormatTakesIsRefusedBeforeAnythingStarts) {
    Open(ports_);
    const std::filesystem::path junk = folder_.Root() / L"notes.txt";
    // 400 bytes of one letter, a file that no firmware format accepts.
    std::ofstream(junk, std::ios::binary) << std::string(400, 'x');
    station_->TypeFirmware(junk.wstring());
    EXPECT_EQ(Narrow(station_->Facts()).find("**Failed** File is Invalid!"), 0u);
    // Click refuses a disabled button and returns false, so this checks that Start is disabled.
    EXPECT_FALSE(station_->App().Click(station_->Control(IDC_ST_START)));
    for (const StationRowText& row : station_->Rows()) {
        EXPECT_EQ(row.state, "waiting") << row.port;
    }
    station_->App().CloseBox();
    EXPECT_EQ(station_->App().WaitForExit(), 0);
}

// The suite's adapter on TCP, added as a Wi-Fi row by its address.
TEST_F(StationTest, AWiFiAdapterAddedByItsAddressIsUpdated) {
    ASSERT_FALSE(address_.empty());
    // No COM row is ticked, so only the Wi-Fi row added below takes part in Start.
    Open({});
    DialogProgram& app = station_->App();
    // An address without its port is refused, saying how to write it.
    app.Type(station_->Control(IDC_ST_ADDRESS), L"192.168.0.10");
    // Posted rather than sent: the refusal opens a modal box, and a sent click would not return
    // until that box was closed.
    ASSERT_TRUE(app.ClickAndGoOn(station_->Control(IDC_ST_ADD)));
    HWND refusal = nullptr;
    ASSERT_TRUE(DialogProgram::WaitFor(
        [&] { return (refusal = app.FindOwnedWindow(L"Wi-Fi adapter")) != nullptr; }));
    // The box is found among the process's visible windows by its caption, and OK closes it.
    ASSERT_TRUE(app.Click(GetDlgItem(refusal, IDOK)));
    // The refused address must have added no row.
    EXPECT_EQ(station_->RowOf("Wi-Fi 192.168.0.10"), -1);

    app.Type(station_->Control(IDC_ST_ADDRESS), Widen(address_));
    ASSERT_TRUE(app.Click(station_->Control(IDC_ST_ADD)));
    // The second Add of the same address must not add a second row.
    ASSERT_TRUE(app.Click(station_->Control(IDC_ST_ADD))) << "the same address again";
    const std::vector<StationRowText> rows = station_->Rows();
    // The first row of the address; the rows after it are then searched for another one.
    const int row = RowIn(rows, "Wi-Fi " + address_);
    ASSERT_GE(row, 0);
    EXPECT_EQ(
        RowIn(std::vector<StationRowText>(rows.begin() + row + 1, rows.end()), "Wi-Fi " + address_),
        -1)
        << "one row per adapter";
    ASSERT_TRUE(app.Click(station_->Control(IDC_ST_START)));
    ASSERT_TRUE(station_->WaitForState("Wi-Fi " + address_, EndStates()));
    const StationRowText wifi =
        station_->Rows()[static_cast<size_t>(station_->RowOf("Wi-Fi " + address_))];
    EXPECT_EQ(wifi.state, "finished") << wifi.detail;
    const std::vector<std::string> lines = Lines(results_);
    ASSERT_EQ(lines.size(), 2u);
    // The link is written as "tcp|" plus the address, and the unit number is 1.
    EXPECT_NE(lines[1].find(",tcp|" + address_ + ",1,"), std::string::npos) << lines[1];
    app.CloseBox();
    EXPECT_EQ(app.WaitForExit(), 0);
}

// Adapters: three BXQ3312 whose records are answered slowly.
TEST_F(StationTest, StopEndsEveryJobAndEachRowSaysSo) {
    ASSERT_EQ(ports_.size(), 3u);
    Open(ports_);
    ASSERT_TRUE(station_->App().Click(station_->Control(IDC_ST_START)));
    for (const std::string& port : ports_) {
        // All three must have begun sending records before Stop, so each stop lands mid-job.
        ASSERT_TRUE(station_->WaitForProgress(port, 10)) << port;
    }
    ASSERT_TRUE(station_->App().Click(station_->Control(IDC_ST_STOP)));
    for (const std::string& port : ports_) {
        EXPECT_TRUE(station_->WaitForState(port, {"stopped"})) << port;
        const StationRowText row = station_->Rows()[static_cast<size_t>(station_->RowOf(port))];
        // Each stopped row's detail begins with the failure marker, even though its state is
        // stopped.
        EXPECT_EQ(row.detail.compare(0, 11, "**Failed** "), 0) << row.detail;
    }
    EXPECT_EQ(Narrow(station_->Counts()).find("Finished: 0      Failed: 0      Stopped: 3"), 0u)
        << Narrow(station_->Counts());
    const std::vector<std::string> lines = Lines(results_);
    // A header plus one stopped line per unit.
    EXPECT_EQ(lines.size(), 4u);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(",stopped,"), std::string::npos) << lines[i];
    }
    station_->App().CloseBox();
    EXPECT_EQ(station_->App().WaitForExit(), 0);
}

// Adapters: as for Stop.
TEST_F(StationTest, ClosingDuringJobsAsksThenStopsThemAndWaitsForEachLink) {
    ASSERT_EQ(ports_.size(), 3u);
    Open(ports_);
    ASSERT_TRUE(station_->App().Click(station_->Control(IDC_ST_START)));
    for (const std::string& port : ports_) {
        ASSERT_TRUE(station_->WaitForProgress(port, 10)) << port;
    }
    // The close is posted, and the question box it opens is modal.
    station_->App().CloseBox();
    HWND question = nullptr;
    ASSERT_TRUE(DialogProgram::WaitFor([&] {
        question = station_->App().FindOwnedWindow(L"Close ZentrikFwStation");
        return question != nullptr;
    }));
    // No: the jobs go on.
    ASSERT_TRUE(station_->App().Click(GetDlgItem(question, IDNO)));
    ASSERT_TRUE(DialogProgram::WaitFor(
        [&] { return station_->App().FindOwnedWindow(L"Close ZentrikFwStation") == nullptr; }));
    // Only the first port's row is checked, read after the question box is gone.
    EXPECT_EQ(station_->Rows()[static_cast<size_t>(station_->RowOf(ports_[0]))].state, "updating");
    station_->App().CloseBox();
    ASSERT_TRUE(DialogProgram::WaitFor([&] {
        question = station_->App().FindOwnedWindow(L"Close ZentrikFwStation");
        return question != nullptr;
    }));
    // Posted, so the test is not held while Yes stops the jobs and the program ends.
    ASSERT_TRUE(station_->App().ClickAndGoOn(GetDlgItem(question, IDYES)));
    // Exit code 1 marks a close that stopped running jobs; closes with nothing running give 0.
    EXPECT_EQ(station_->App().WaitForExit(), 1) << "jobs were stopped";
    // Every link ended before the exit: each unit has its line.
    const std::vector<std::string> lines = Lines(results_);
    EXPECT_EQ(lines.size(), 4u);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(",stopped,"), std::string::npos) << lines[i];
    }
}

// Adapters: a BXQ3312 whose port is registered during the run (and later
// taken out and put back: a second unit); a BXQ3312
// answering slowly, whose port is removed half way.
TEST_F(StationTest, AutoUpdatesEachUnitAsItsPortAppearsAndFailsOneRemovedMidUpdate) {
    ASSERT_EQ(ports_.size(), 2u);
    const std::string& later = ports_[0];
    const std::string& removed = ports_[1];
    // Both entries are looked up while both ports are still registered, so Restore can put the
    // first one back later.
    SerialMapEntry laterEntry(later);
    SerialMapEntry removedEntry(removed);
    ASSERT_TRUE(laterEntry.Found() && removedEntry.Found());
    // Taken out before the station starts, so the station sees no such port and shows no row for
    // it.
    ASSERT_TRUE(laterEntry.Remove());
    Open({removed});
    EXPECT_EQ(station_->RowOf(later), -1);
    // Auto is turned on before Start, so the port that appears later is updated without another
    // click.
    ASSERT_TRUE(station_->App().Click(station_->Control(IDC_ST_AUTO)));
    ASSERT_TRUE(station_->App().Click(station_->Control(IDC_ST_START)));
    // The slow adapter must be under way before the other port reappears.
    ASSERT_TRUE(station_->WaitForProgress(removed, 5));

    // Writing the value back is what the station sees as the adapter being plugged in.
    ASSERT_TRUE(laterEntry.Restore());
    EXPECT_TRUE(station_->WaitForState(later, EndStates()));
    const StationRowText plugged = station_->Rows()[static_cast<size_t>(station_->RowOf(later))];
    EXPECT_EQ(plugged.state, "finished") << plugged.detail;
    EXPECT_EQ(plugged.detail.compare(0, 10, "Verified: "), 0) << plugged.detail;

    ASSERT_TRUE(station_->WaitForProgress(removed, 10));
    // Removed at 10 % or more, well inside its slow update.
    ASSERT_TRUE(removedEntry.Remove());
    EXPECT_TRUE(station_->WaitForState(removed, EndStates()));
    const StationRowText gone = station_->Rows()[static_cast<size_t>(station_->RowOf(removed))];
    EXPECT_EQ(gone.state, "failed");
    // The row stays, with its port cell marked; RowOf still finds it because the port is followed
    // by a space.
    EXPECT_EQ(gone.port, removed + " (unplugged)");
    EXPECT_EQ(gone.detail.compare(0, 27, "Unplugged during the update"), 0) << gone.detail;
    // Only the first two totals are checked here.
    EXPECT_EQ(Narrow(station_->Counts()).find("Finished: 1      Failed: 1"), 0u)
        << Narrow(station_->Counts());

    // The updated unit unplugged: its row keeps how it ended. Plugged in
    // again it is a new unit on the port, updated anew.
    ASSERT_TRUE(laterEntry.Remove());
    // The mark appears only once the station has noticed the removal, so this polls until the cell
    // reads "(unplugged)".
    ASSERT_TRUE(DialogProgram::WaitFor([&] {
        const std::vector<StationRowText> rows = station_->Rows();
        const int row = RowIn(rows, later);
        return row >= 0 && rows[static_cast<size_t>(row)].port == later + " (unplugged)";
    }));
    // A unit unplugged after finishing keeps the state finished.
    EXPECT_EQ(station_->Rows()[static_cast<size_t>(station_->RowOf(later))].state, "finished");
    ASSERT_TRUE(laterEntry.Restore());
    const std::string laterLink = "com|" + later + ":115200";
    // Each unit's line is written when it ends.
    ASSERT_TRUE(
        DialogProgram::WaitFor([&] { return ResultsOf(Lines(results_), laterLink).size() == 2; }));
    const std::vector<std::string> laterLines = ResultsOf(Lines(results_), laterLink);
    EXPECT_NE(laterLines[0].find(",1,Zentrik FD v2.2.29,Zentrik FD v2.2.30,finished,"),
              std::string::npos)
        << laterLines[0];
    // Unit 2 already ran v2.2.30 when it started, so its before and after versions agree.
    EXPECT_NE(laterLines[1].find(",2,Zentrik FD v2.2.30,Zentrik FD v2.2.30,finished,"),
              std::string::npos)
        << laterLines[1];
    ASSERT_TRUE(station_->WaitForState(later, EndStates()));
    const StationRowText again = station_->Rows()[static_cast<size_t>(station_->RowOf(later))];
    // Plugged in again, the port cell loses its mark.
    EXPECT_EQ(again.port, later);
    EXPECT_EQ(again.before, "Zentrik FD v2.2.30");
    // Two units are finished now, the same port counted once for each unit.
    EXPECT_EQ(Narrow(station_->Counts()).find("Finished: 2      Failed: 1"), 0u)
        << Narrow(station_->Counts());
    station_->App().CloseBox();
    EXPECT_EQ(station_->App().WaitForExit(), 0);
}

}  // namespace
}  // namespace zentrik::testing
