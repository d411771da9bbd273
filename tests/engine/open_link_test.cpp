// Link slots: parsing of connection strings, the messages of OpenLink, and
// which slot a link lands in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/update_engine.h"
#include "recording_reporter.h"

namespace zentrik {
namespace {

using testing::RecordingReporter;

// A port that is always open and never moves a byte.
class IdlePort : public Port {
  public:
    bool Read(unsigned char*, int, int) override { return false; }
    bool Write(const unsigned char*, int, int) override { return false; }
    void ClearInput() override {}
    int PendingInput() override { return 0; }
    int SetBaudRate(int) override { return 1; }
};

class OpenLinkTest : public ::testing::Test {
  protected:
    void SetUp() override { engine.Init(&reporter, &RecordingReporter::Callback); }
    RecordingReporter reporter;
    UpdateEngine engine;
};

TEST_F(OpenLinkTest, MalformedStringsAreParameterErrors) {
    const char* cases[] = {"com|COM3", "com|", "usb|COM3:9600", "COM|COM3:9600",
                           "",         "com",  "tcp|10.0.0.1"};
    for (const char* connection : cases) {
        reporter.Clear();
        EXPECT_EQ(engine.OpenLink(connection, ""), -1) << connection;
        EXPECT_EQ(reporter.Texts(),
                  std::vector<std::string>{"**Failed** Port parameter error!\r\n"})
            << connection;
    }
}

TEST_F(OpenLinkTest, DeviceThatCannotOpenIsAConnectionError) {
    const char* cases[] = {"com|/nonexistent/ttyZZ9:115200",
                           "com|/nonexistent/ttyZZ9:", "tcp|127.0.0.1:notaport"};
    for (const char* connection : cases) {
        reporter.Clear();
        EXPECT_EQ(engine.OpenLink(connection, ""), -1) << connection;
        EXPECT_EQ(reporter.Texts(),
                  std::vector<std::string>{"**Failed** Port connection error!\r\n"})
            << connection;
    }
}

TEST_F(OpenLinkTest, PathTooLongForTheSlotIsRefusedNotCut) {
    std::string path(1024, 'a');
    EXPECT_EQ(engine.OpenLink("com|COM3:115200", path.c_str()), -1);
    EXPECT_EQ(reporter.Texts(),
              std::vector<std::string>{"**Failed** Firmware file path is too long!\r\n"});
    reporter.Clear();
    path.pop_back();
    EXPECT_EQ(engine.AdoptPort(std::make_unique<IdlePort>(), path.c_str()), 0);
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"Port is opened!\r\n"});
}

TEST_F(OpenLinkTest, LowestFreeSlotIsTakenAndAFullTableRefusesBeforeParsing) {
    for (int slot = 0; slot < UpdateEngine::kSlotCount; ++slot) {
        ASSERT_EQ(engine.AdoptPort(std::make_unique<IdlePort>(), "fw.hex"), slot);
    }
    reporter.Clear();
    EXPECT_EQ(engine.OpenLink("not even a connection string", ""), -1);
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"**Failed** Not enough memory!\r\n"});

    engine.CloseLink(7);
    engine.CloseLink(3);
    EXPECT_EQ(engine.SlotPort(3), nullptr);
    EXPECT_EQ(engine.AdoptPort(std::make_unique<IdlePort>(), ""), 3);
    EXPECT_EQ(engine.AdoptPort(std::make_unique<IdlePort>(), ""), 7);
}

}  // namespace
}  // namespace zentrik
