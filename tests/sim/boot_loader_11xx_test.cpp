// The 11xx boot loader of kinds 7 and 8: "VTDL" lines, and the restart
// with the ELM327 banner after the last line (a known line count, or a
// quiet spell).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter_driver.h"
#include "sim/firmware_writer.h"

namespace zentrik::sim {
namespace {

using testing::AdapterDriver;
using testing::BootLoaderConfig;

// What a restarted 11xx adapter sends unasked when its restart time has passed.
const char kBanner[] = "\r\rELM327 v2.2\r\r>";

std::vector<std::string> LinesOf(int kind, int count) {
    FirmwarePlan plan = PlanForKind(kind);
    plan.dataRecords = count;
    WrittenFirmware file = WriteFirmware(plan);
    EXPECT_EQ(file.error, "");
    return file.sentRecords;
}

bool SendLines(AdapterDriver& driver, const std::vector<std::string>& lines) {
    bool ok = true;
    for (const std::string& line : lines) {
        // As with the blocks, the line is sent before ok is read, so every line goes out even
        // after a failure.
        ok = driver.Command("VTDL" + line) == "OK\r>" && ok;
    }
    return ok;
}

TEST(BootLoader11xx, RestartsAfterTheExpectedLineCount) {
    for (int kind : {7, 8}) {
        std::vector<std::string> lines = LinesOf(kind, 4);
        AdapterConfig config = ConfigForKind(kind);
        // With the line count known, the fourth accepted line starts a restart of 300 ms.
        config.expectedLines11xx = 4;
        config.restartMs11xx = 300;
        AdapterDriver driver(config);
        driver.Command("ATE1");
        EXPECT_EQ(driver.Command("VTVERS").substr(0, 13), "VTVERS\rBXQ110");
        // The application firmware echoes the first line and hands it to the
        // boot loader, which does not echo.
        EXPECT_EQ(driver.Command("VTDL" + lines[0]), "VTDL" + lines[0] + "\rOK\r>");
        EXPECT_TRUE(SendLines(driver, {lines.begin() + 1, lines.end()})) << kind;
        EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::Restarting);
        driver.Wait(299);
        EXPECT_EQ(driver.Command("VTVERS"), "") << "silent while restarting";
        driver.Wait(1);
        // At exactly 300 ms after the last line the banner comes out unasked, and VTVERS is
        // answered by the application firmware again.
        EXPECT_EQ(driver.Take(), kBanner);
        EXPECT_EQ(driver.Command("VTVERS"), ConfigForKind(kind).versionText + "\r\r>");
        EXPECT_EQ(driver.adapter.AcceptedRecords(), lines);
        EXPECT_EQ(driver.adapter.CompletedUpdates(), 1);
    }
}

TEST(BootLoader11xx, WithoutALineCountAQuietSpellEndsTheDownload) {
    std::vector<std::string> lines = LinesOf(7, 3);
    AdapterConfig config = BootLoaderConfig(7);
    // With no line count, 400 ms without a line ends the download, and then a 100 ms restart
    // follows.
    config.idleMs11xx = 400;
    config.restartMs11xx = 100;
    AdapterDriver driver(config);
    EXPECT_EQ(driver.Command("VTVERS"), "?\r>");
    for (const std::string& line : lines) {
        driver.Wait(399);  // a slow host is still in time
        EXPECT_EQ(driver.Command("VTDL" + line), "OK\r>");
    }
    // Timing from the last line: at 399 ms the adapter is still in the boot loader. At 499 ms it
    // is still silent, and at 500 ms, that is 400 idle plus 100 restart, the banner arrives.
    driver.Wait(399);
    EXPECT_EQ(driver.Take(), "");
    EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::BootLoader);
    driver.Wait(1 + 99);
    EXPECT_EQ(driver.Take(), "");
    driver.Wait(1);
    EXPECT_EQ(driver.Take(), kBanner);
    EXPECT_EQ(driver.adapter.AcceptedRecords(), lines);
}

TEST(BootLoader11xx, AnUnansweredLineKeepsTheBootLoaderWaiting) {
    std::vector<std::string> lines = LinesOf(8, 2);
    AdapterConfig config = BootLoaderConfig(8);
    config.idleMs11xx = 100;
    // The fault leaves the second VTDL line unanswered.
    config.faults.push_back(Fault{"VTDL", 2, FaultAction::Silence, 1, 0});
    AdapterDriver driver(config);
    EXPECT_EQ(driver.Command("VTDL" + lines[0]), "OK\r>");
    EXPECT_EQ(driver.Command("VTDL" + lines[1]), "");
    // Even 2000 ms later, well past the 100 ms idle time, the adapter is still in the boot loader.
    driver.Wait(2000);  // the host's reply time-out
    EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::BootLoader);
    EXPECT_EQ(driver.Command("VTDL" + lines[1]), "OK\r>");
    // The silenced line was not recorded; the resent copy is, so both lines appear once.
    EXPECT_EQ(driver.adapter.AcceptedRecords(), lines);
}

TEST(BootLoader11xx, DamagedLinesAreRefusedAndANewRunStartsOver) {
    std::vector<std::string> lines = LinesOf(7, 2);
    std::string wrongSum = lines[0];
    wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
    AdapterConfig config = BootLoaderConfig(7);
    config.idleMs11xx = 0;
    AdapterDriver driver(config);
    // A flipped checksum, 13 arbitrary digits and an empty line are each refused with ERR02.
    for (const std::string& digits : {wrongSum, std::string("1234567890ABC"), std::string()}) {
        EXPECT_EQ(driver.Command("VTDL" + digits), "ERR02\r>") << digits;
    }
    EXPECT_TRUE(SendLines(driver, lines));
    EXPECT_EQ(driver.adapter.AcceptedRecords(), lines);
    // After another command, lines belong to a new download.
    driver.Command("VTVERS");
    EXPECT_TRUE(SendLines(driver, {lines[1]}));
    EXPECT_EQ(driver.adapter.AcceptedRecords(), std::vector<std::string>{lines[1]});
}

}  // namespace
}  // namespace zentrik::sim
