// The ELM-type boot loader of kinds 0..4: entered with "VTUPDT03", records
// in pairs ("..." then "OK"), RepPack and RepBlock, "VTFL" and the empty
// closing record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter_driver.h"
#include "sim/firmware_writer.h"

namespace zentrik::sim {
namespace {

using testing::AdapterDriver;
using testing::BootLoaderConfig;

// "FFF1", 129 zeros and "F" make 134 characters, the same length as a line-format record body.
const std::string kClosingRecord = "VTBLFFF1" + std::string(129, '0') + "F";

// The records the writer says a download sends, with only the data-record count changed from the
// kind's plan.
std::vector<std::string> RecordsOf(int kind, int dataRecords) {
    FirmwarePlan plan = PlanForKind(kind);
    plan.dataRecords = dataRecords;
    WrittenFirmware file = WriteFirmware(plan);
    EXPECT_EQ(file.error, "");
    return file.sentRecords;
}

// Sends every pair as the engine does; true when each got its answer.
bool SendPairs(AdapterDriver& driver, const std::vector<std::string>& records) {
    bool ok = true;
    for (size_t i = 0; i + 1 < records.size(); i += 2) {
        // The command comes before "&& ok", so every record is still sent after an earlier
        // failure. An odd last record is left unsent.
        ok = driver.Command("VTBL" + records[i]) == "...\r>" && ok;
        ok = driver.Command("VTBL" + records[i + 1]) == "OK\r>" && ok;
    }
    return ok;
}

TEST(LineBootLoader, UpdateFromTheApplicationFirmware) {
    struct Case {
        int kind;
        const char* versionAfter;  // the file's version, learned from its information record
    };
    const Case cases[] = {{0, "KeloXX V4.0.06"},
                          {1, "Zentrik MC V2.2.30"},
                          {2, "Zentrik BM V2.2.30"},
                          {3, "Zentrik FD V2.2.30"},
                          {4, "KeloXX V4.0.06"}};
    for (const Case& c : cases) {
        // 9 data records and the information record: five whole pairs.
        std::vector<std::string> records = RecordsOf(c.kind, 9);
        ASSERT_EQ(records.size(), 10u);
        AdapterDriver driver(ConfigForKind(c.kind));
        // ATE1 arrives with echo off, so its own reply is not echoed; later replies are.
        EXPECT_EQ(driver.Command("ATE1"), "OK\r\r>");
        EXPECT_EQ(driver.Command("ATI"), "ATI\rELM327 v2.2\r\r>");
        EXPECT_EQ(driver.Command("VTUPDT03"), "VTUPDT03\rOK\r\r>");
        EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::BootLoader);
        EXPECT_EQ(driver.Command("VTUPDT03"), "OK\r>") << "the boot loader does not echo";
        EXPECT_TRUE(SendPairs(driver, records)) << c.kind;
        EXPECT_EQ(driver.Command("VTFL"), "OK\r>");

        // Every sent record, the information record included, is accepted in order, and one
        // completed update is counted.
        EXPECT_EQ(driver.adapter.AcceptedRecords(), records) << c.kind;
        EXPECT_EQ(driver.adapter.CompletedUpdates(), 1);
        EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::Application);
        EXPECT_EQ(driver.Command("VTVERS"), std::string(c.versionAfter) + "\r\r>")
            << "new firmware, echo off again";
    }
}

TEST(LineBootLoader, UpdateFromTheBootLoader) {
    // 8 data records and the information record: the unpaired last one
    // (the information record) is never sent, so no new version is learned.
    std::vector<std::string> records = RecordsOf(3, 8);
    ASSERT_EQ(records.size(), 8u);
    AdapterDriver driver(BootLoaderConfig(3));
    // The boot loader answers "?" to commands it does not handle.
    EXPECT_EQ(driver.Command("ATE1"), "?\r>");
    EXPECT_EQ(driver.Command("ATI"), "?\r>");
    EXPECT_EQ(driver.Command("VTUPDT03"), "OK\r>");
    EXPECT_EQ(driver.Command("VTUPDT03"), "OK\r>");
    EXPECT_TRUE(SendPairs(driver, records));
    EXPECT_EQ(driver.Command("VTFL"), "OK\r>");
    EXPECT_EQ(driver.adapter.AcceptedRecords(), records);
    EXPECT_EQ(driver.Command("VTVERS"), "Zentrik FD V2.2.29\r\r>");
}

TEST(LineBootLoader, StartRequestBeginsANewDownload) {
    std::vector<std::string> records = RecordsOf(0, 3);
    AdapterDriver driver(BootLoaderConfig(0));
    driver.Command("VTUPDT03");
    EXPECT_TRUE(SendPairs(driver, records));
    // Three data records and the information record make two pairs, so 4 records are accepted.
    EXPECT_EQ(driver.adapter.AcceptedRecords().size(), 4u);
    driver.Command("VTUPDT03");
    // A new VTUPDT03 clears the accepted records, and the next record is treated as record A
    // again.
    EXPECT_TRUE(driver.adapter.AcceptedRecords().empty());
    EXPECT_EQ(driver.Command("VTBL" + records[0]), "...\r>") << "a pair starts afresh";
}

TEST(LineBootLoader, PairStartedAgainAfterAGarbledReplyIsTakenOnce) {
    std::vector<std::string> records = RecordsOf(1, 3);
    AdapterConfig config = ConfigForKind(1);
    config.state = StartState::BootLoader;
    // Built directly: prefix VTBL, record 2, Garbage, count 1, no delay. Record B of the first
    // pair gets the garbled answer.
    config.faults.push_back(Fault{"VTBL", 2, FaultAction::Garbage, 1, 0});
    AdapterDriver driver(config);
    EXPECT_EQ(driver.Command("VTBL" + records[0]), "...\r>");
    EXPECT_EQ(driver.Command("VTBL" + records[1]), "\xA5\x5A\xC3\xF0\r>");
    // The host starts the pair again from record A.
    EXPECT_EQ(driver.Command("VTBL" + records[0]), "...\r>");
    EXPECT_EQ(driver.Command("VTBL" + records[1]), "OK\r>");
    // The pair sent twice is accepted only once.
    EXPECT_EQ(driver.adapter.AcceptedRecords(), (std::vector<std::string>{records[0], records[1]}));
}

// "#2:repblock" answers record B with RepBlock, which makes the host resend the pair from A.
// "#3:reppack=4" refuses record C four times before taking it. Refused sends add nothing, so the
// accepted list equals the records.
TEST(LineBootLoader, RepPackAndRepBlockFaults) {
    std::vector<std::string> records = RecordsOf(2, 3);
    AdapterConfig config = BootLoaderConfig(2);
    Fault repPack;
    std::string error;
    ASSERT_TRUE(ParseFault("VTBL#3:reppack=4", repPack, error)) << error;
    Fault repBlock;
    ASSERT_TRUE(ParseFault("VTBL#2:repblock", repBlock, error)) << error;
    config.faults = {repPack, repBlock};
    AdapterDriver driver(config);

    EXPECT_EQ(driver.Command("VTBL" + records[0]), "...\r>");
    EXPECT_EQ(driver.Command("VTBL" + records[1]), "RepBlock\r>");
    EXPECT_EQ(driver.Command("VTBL" + records[0]), "...\r>");
    EXPECT_EQ(driver.Command("VTBL" + records[1]), "OK\r>");
    for (int send = 1; send <= 4; ++send) {
        EXPECT_EQ(driver.Command("VTBL" + records[2]), "RepPack\r>") << send;
    }
    EXPECT_EQ(driver.Command("VTBL" + records[2]), "...\r>");
    EXPECT_EQ(driver.Command("VTBL" + records[3]), "OK\r>");
    EXPECT_EQ(driver.adapter.AcceptedRecords(), records);
}

TEST(LineBootLoader, DamagedRecordIsAskedForAgain) {
    std::vector<std::string> records = RecordsOf(0, 1);
    std::string wrongSum = records[0];
    wrongSum[10] = wrongSum[10] == '0' ? '1' : '0';
    // The damaged forms are one digit changed, the first character dropped, two extra digits, and
    // a non-hex first character; each is refused with RepPack and not accepted.
    const std::string damaged[] = {wrongSum, records[0].substr(1), records[0] + "00",
                                   "G" + records[0].substr(1)};
    AdapterDriver driver(BootLoaderConfig(0));
    for (const std::string& body : damaged) {
        EXPECT_EQ(driver.Command("VTBL" + body), "RepPack\r>") << body;
    }
    EXPECT_TRUE(SendPairs(driver, records));
    EXPECT_EQ(driver.adapter.AcceptedRecords(), records);
}

TEST(LineBootLoader, EmptyClosingRecordThenFinish) {
    AdapterDriver driver(BootLoaderConfig(4));
    driver.Command("VTUPDT03");
    // The closing record is answered OK straight away, not as record A of a pair, and adds nothing
    // to the accepted list.
    EXPECT_EQ(driver.Command(kClosingRecord), "OK\r>");
    EXPECT_EQ(driver.Command("VTFL"), "OK\r>");
    EXPECT_TRUE(driver.adapter.AcceptedRecords().empty());
    EXPECT_EQ(driver.adapter.CurrentMode(), SimulatedAdapter::Mode::Application);
}

}  // namespace
}  // namespace zentrik::sim
