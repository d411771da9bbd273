// The 33x boot loader of kinds 5, 6, 9: download request per model, the
// 2 Mbps switch of kind 5, "VTDLDT" blocks, "VTDLED" and the restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter_driver.h"
#include "sim/firmware_writer.h"

namespace zentrik::sim {
namespace {

using testing::AdapterDriver;
using testing::BootLoaderConfig;

// Writes a firmware with count data records for the kind and returns each record as the host would
// send it. A writer error fails the calling test through EXPECT_EQ.
std::vector<std::string> BlocksOf(int kind, int count) {
    FirmwarePlan plan = PlanForKind(kind);
    plan.dataRecords = count;
    WrittenFirmware file = WriteFirmware(plan);
    EXPECT_EQ(file.error, "");
    return file.sentRecords;
}

bool SendBlocks(AdapterDriver& driver, const std::vector<std::string>& blocks) {
    bool ok = true;
    for (const std::string& block : blocks) {
        // The block is sent before ok is read, so a failed block does not skip the later ones
        // through short-circuiting.
        ok = driver.Command("VTDLDT" + block) == "OK\r>" && ok;
    }
    return ok;
}

struct Model {
    int kind;
    // The download request that this model's boot loader accepts.
    const char* request;
    const char* otherRequest;  // another model's: refused
};
const Model kModels[] = {{5, "VTDLBXQ332", "VTDLBXQ3422"},
                         {6, "VTDLBXQ3422", "VTDLBXQ3425"},
                         {9, "VTDLBXQ3425", "VTDLBXQ332"}};

TEST(BlockBootLoader, UpdateAtTheLinkSpeedAndRestart) {
    for (const Model& m : kModels) {
        std::vector<std::string> blocks = BlocksOf(m.kind, 5);
        AdapterConfig config = ConfigForKind(m.kind);
        // A 2000 ms restart gives a clear line between silence at 1999 ms and the application
        // firmware answering at 2000 ms.
        config.restartMs33x = 2000;
        AdapterDriver driver(config);
        driver.Command("ATE1");
        // With echo on, the other model's request is echoed and refused. The model's own request
        // is echoed, answered OK, and puts the adapter into download mode.
        EXPECT_EQ(driver.Command(m.otherRequest), std::string(m.otherRequest) + "\r?\r\r>");
        EXPECT_EQ(driver.Command(m.request), std::string(m.request) + "\rOK\r\r>");
        EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::Download);
        EXPECT_TRUE(SendBlocks(driver, blocks)) << m.kind;
        // Blocks are answered "OK\r>" without echo; the end of download is answered with a single
        // "OK\r" and no prompt.
        EXPECT_EQ(driver.Command("VTDLED"), "OK\r") << "no prompt after the end of download";

        // Silent while it restarts: commands are neither answered nor seen.
        driver.Wait(1999);
        EXPECT_EQ(driver.Command("VTVERS"), "");
        driver.Wait(1);
        EXPECT_EQ(driver.Take(), "") << "no banner";
        EXPECT_EQ(driver.Command("VTVERS").substr(0, 6),
                  ConfigForKind(m.kind).versionText.substr(0, 6));
        EXPECT_EQ(driver.adapter.AcceptedRecords(), blocks) << m.kind;
        EXPECT_EQ(driver.adapter.CompletedUpdates(), 1);
        // ATE1, two requests, the blocks, VTDLED and the last VTVERS.
        EXPECT_EQ(driver.adapter.Commands().size(), blocks.size() + 5);
    }
}

TEST(BlockBootLoader, BootLoaderNamesNoModelAndTakesOnlyItsOwnRequest) {
    for (const Model& m : kModels) {
        AdapterDriver driver(BootLoaderConfig(m.kind));
        EXPECT_EQ(driver.Command("VTVERS"), "?\r>");
        EXPECT_EQ(driver.Command(m.otherRequest), "?\r>");
        // A boot loader started on its own answers with one carriage return before the prompt,
        // unlike the application firmware.
        EXPECT_EQ(driver.Command(m.request), "OK\r>");
        EXPECT_EQ(driver.Command("VTDLDT" + BlocksOf(m.kind, 1)[0]), "OK\r>");
        // The request again starts the download over.
        EXPECT_EQ(driver.Command(m.request), "OK\r>");
        // Repeating the request drops the block already taken, so the record list is empty again.
        EXPECT_TRUE(driver.adapter.AcceptedRecords().empty());
    }
}

TEST(BlockBootLoader, Kind5MovesTheLineTo2Mbps) {
    std::vector<std::string> blocks = BlocksOf(5, 3);
    AdapterConfig config = ConfigForKind(5);
    config.restartMs33x = 50;
    AdapterDriver driver(config);
    driver.HostRate(115200);
    driver.Command("VTDLBXQ332");
    // The switch is confirmed at 115200. The adapter then moves to 2000000 and waits for the host
    // to follow.
    EXPECT_EQ(driver.Command("VT DLBD 02"), "OK\r") << "confirmed at the old speed";
    EXPECT_TRUE(driver.adapter.AwaitsLineRate());
    EXPECT_EQ(driver.adapter.AdapterRate(), 2000000);

    // Still at 115200, the host is not heard and hears nothing.
    EXPECT_EQ(driver.Command(""), "");
    // The empty command is one byte, "\r", sent at the old rate and ignored.
    EXPECT_EQ(driver.adapter.IgnoredBytes(), 1);
    driver.HostRate(2000000);
    // Once the host is at 2000000, the adapter's pending update announcement arrives without being
    // asked for.
    EXPECT_EQ(driver.Take(), "BXQ332 Update\r");
    EXPECT_FALSE(driver.adapter.AwaitsLineRate());
    EXPECT_EQ(driver.Command(""), "OK\r>");
    EXPECT_TRUE(SendBlocks(driver, blocks));
    EXPECT_EQ(driver.Command("VTDLED"), "OK\r");

    // After the restart the application firmware runs at 115200 again.
    driver.Wait(50);
    std::string garbled = driver.Command("VTVERS");
    // After the 50 ms restart the application firmware is back at 115200, so a command sent at 2
    // Mbps is lost and gets no answer.
    EXPECT_EQ(garbled, "") << "sent at 2 Mbps, lost";
    driver.HostRate(115200);
    EXPECT_EQ(driver.Command("VTVERS"), "BXQ3322 V1.0.3\r\r>");
    EXPECT_EQ(driver.adapter.AcceptedRecords(), blocks);
}

TEST(BlockBootLoader, SpeedSwitchOnALinkWithoutSpeed) {
    AdapterDriver driver(ConfigForKind(5));
    driver.HostRate(kAnyRate);
    driver.Command("VTDLBXQ332");
    // With no line speed to change, the confirmation and the announcement arrive together in one
    // reply.
    EXPECT_EQ(driver.Command("VT DLBD 02"), "OK\rBXQ332 Update\r");
    EXPECT_EQ(driver.Command(""), "OK\r>");
}

TEST(BlockBootLoader, OnlyKind5SwitchesSpeed) {
    for (int kind : {6, 9}) {
        AdapterDriver driver(BootLoaderConfig(kind));
        driver.Command(DownloadRequest(kind));
        // Kinds 6 and 9 refuse the speed switch and stay at 115200.
        EXPECT_EQ(driver.Command("VT DLBD 02"), "?\r>") << kind;
        EXPECT_EQ(driver.adapter.AdapterRate(), 115200);
    }
}

TEST(BlockBootLoader, DamagedBlocksAreRefusedWithErr02) {
    std::string block = BlocksOf(6, 1)[0];
    std::string wrongSum = block;
    // The last digit is flipped between '0' and '1', so it always differs from the original,
    // whatever that digit was.
    wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
    // The damaged forms are a wrong checksum, a block one digit short, a block with its first four
    // digits replaced, an empty block and two lone digits.
    const std::string damaged[] = {wrongSum, block.substr(0, block.size() - 1),
                                   "0083" + block.substr(4), "", "00"};
    AdapterDriver driver(BootLoaderConfig(6));
    driver.Command("VTDLBXQ3422");
    for (const std::string& digits : damaged) {
        EXPECT_EQ(driver.Command("VTDLDT" + digits), "ERR02\r>") << digits;
    }
    EXPECT_EQ(driver.Command("VTDLDT" + block), "OK\r>");
    // Only the intact block is recorded; none of the refused ones are.
    EXPECT_EQ(driver.adapter.AcceptedRecords(), std::vector<std::string>{block});
}

}  // namespace
}  // namespace zentrik::sim
