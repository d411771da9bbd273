// Link slots: parsing of connection strings, the messages of OpenLink, and
// which slot a link lands in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/update_engine.h"
#include "support/recording_reporter.h"

namespace zentrik {
namespace {

using testing::RecordingReporter;

// A port that is always open and never moves a byte.
class IdlePort : public Port {
  public:
    // Every read and write fails and nothing is ever pending, so the port can be adopted into a
    // slot but answers no job.
    bool Read(unsigned char*, int, int) override { return false; }
    bool Write(const unsigned char*, int, int) override { return false; }
    void ClearInput() override {}
    int PendingInput() override { return 0; }
    int SetBaudRate(int) override { return 1; }
};

// Each test gets a new engine, initialised to report into reporter before the test body runs.
class OpenLinkTest : public ::testing::Test {
  protected:
    void SetUp() override { engine.Init(&reporter, &RecordingReporter::Callback); }
    RecordingReporter reporter;
    UpdateEngine engine;
};

// A refusal: no slot, the reason, and the one text that says it.
void ExpectRefused(const OpenLinkResult& result, LinkFailure failure, RecordingReporter& reporter,
                   const char* text) {
    EXPECT_FALSE(result.Opened());
    EXPECT_EQ(result.slot, -1);
    EXPECT_EQ(result.failure, failure);
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{text});
}

TEST_F(OpenLinkTest, MalformedStringsAreParameterErrors) {
    // The cases miss the baud colon, the device, the '|' or the TCP port, use an unknown or
    // upper-case link type, or are empty; each is refused while parsing.
    const char* cases[] = {"com|COM3", "com|", "usb|COM3:9600", "COM|COM3:9600",
                           "",         "com",  "tcp|10.0.0.1"};
    for (const char* connection : cases) {
        SCOPED_TRACE(connection);
        reporter.Clear();
        ExpectRefused(engine.OpenLink(connection, ""), LinkFailure::kMalformedConnection, reporter,
                      "**Failed** Port parameter error!\r\n");
    }
}

TEST_F(OpenLinkTest, DeviceThatCannotOpenIsAConnectionError) {
    // These parse but cannot open: a device path that does not exist, with a baud or with an empty
    // one after the colon, and a TCP port that is not a number.
    const char* cases[] = {"com|/nonexistent/ttyZZ9:115200",
                           "com|/nonexistent/ttyZZ9:", "tcp|127.0.0.1:notaport"};
    for (const char* connection : cases) {
        SCOPED_TRACE(connection);
        reporter.Clear();
        ExpectRefused(engine.OpenLink(connection, ""), LinkFailure::kCannotOpen, reporter,
                      "**Failed** Port connection error!\r\n");
    }
}

TEST_F(OpenLinkTest, PathTooLongForTheSlotIsRefusedNotCut) {
    // A 1024-character path is refused and a 1023-character one is taken; OpenLink reports the
    // path length and not the connection, so the path is checked before the link is opened.
    std::string path(1024, 'a');
    ExpectRefused(engine.OpenLink("com|COM3:115200", path.c_str()), LinkFailure::kPathTooLong,
                  reporter, "**Failed** Firmware file path is too long!\r\n");
    reporter.Clear();
    ExpectRefused(engine.AdoptPort(std::make_unique<IdlePort>(), path.c_str()),
                  LinkFailure::kPathTooLong, reporter,
                  "**Failed** Firmware file path is too long!\r\n");
    reporter.Clear();
    path.pop_back();
    const OpenLinkResult opened = engine.AdoptPort(std::make_unique<IdlePort>(), path.c_str());
    EXPECT_TRUE(opened.Opened());
    EXPECT_EQ(opened.slot, 0);
    EXPECT_EQ(opened.failure, LinkFailure::kNone);
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"Port is opened!\r\n"});
}

TEST_F(OpenLinkTest, LowestFreeSlotIsTakenAndAFullTableRefusesBeforeParsing) {
    for (int slot = 0; slot < UpdateEngine::kSlotCount; ++slot) {
        // While every slot is free, slots are handed out in order from 0.
        ASSERT_EQ(engine.AdoptPort(std::make_unique<IdlePort>(), "fw.hex").slot, slot);
    }
    reporter.Clear();
    // A string that could not be parsed still gets the no-free-slot refusal, so the slot table is
    // checked first.
    ExpectRefused(engine.OpenLink("not even a connection string", ""), LinkFailure::kNoFreeSlot,
                  reporter, "**Failed** Not enough memory!\r\n");
    reporter.Clear();
    ExpectRefused(engine.AdoptPort(std::make_unique<IdlePort>(), ""), LinkFailure::kNoFreeSlot,
                  reporter, "**Failed** Not enough memory!\r\n");

    // Freeing 7 before 3 shows the lowest free slot is taken, not the one freed last.
    engine.CloseLink(7);
    engine.CloseLink(3);
    EXPECT_EQ(engine.AdoptPort(std::make_unique<IdlePort>(), "").slot, 3);
    EXPECT_EQ(engine.AdoptPort(std::make_unique<IdlePort>(), "").slot, 7);
}

}  // namespace
}  // namespace zentrik
