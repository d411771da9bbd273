// The application firmware: how each model names itself, echo, the ELM327
// version adjustment, and command framing.
#include <gtest/gtest.h>

#include <string>

#include "adapter_driver.h"

namespace zentrik::sim {
namespace {

using testing::AdapterDriver;
using testing::BootLoaderConfig;

// compare returns 0 only when the first head.size() characters equal head; a text shorter than
// head compares unequal and so does not match.
bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Each kind's VTI and VTVERS replies must begin with the shown heads. For kinds 6 to 9 the VTI
// head is empty, so only the reply's ending is checked. Every kind also answers ATI with the
// default banner, and VTPROI with a text holding the default product tag.
TEST(ApplicationFirmware, EveryModelNamesItselfAsTheEngineExpects) {
    struct Case {
        int kind;
        const char* infoHead;     // start of the "VTI\r" answer
        const char* versionHead;  // start of the "VTVERS\r" answer
    };
    const Case cases[] = {
        {0, "KeloPro v", "KeloXX V"},
        {1, "Zentrik MC v", "Zentrik MC V"},
        {2, "Zentrik BM v", "Zentrik BM V"},
        {3, "Zentrik FD v", "Zentrik FD V"},
        {4, "Kelo01 v", "KeloXX V"},
        {5, "Zentrik FS v", "BXQ332"},
        {6, "", "BXQ3422"},
        {7, "", "BXQ1103"},
        {8, "", "BXQ1101"},
        {9, "", "BXQ3425"},
    };
    for (const Case& c : cases) {
        AdapterDriver driver(ConfigForKind(c.kind));
        std::string info = driver.Command("VTI");
        std::string version = driver.Command("VTVERS");
        EXPECT_TRUE(StartsWith(info, c.infoHead)) << c.kind << ": " << info;
        EXPECT_TRUE(StartsWith(version, c.versionHead)) << c.kind << ": " << version;
        EXPECT_EQ(info.substr(info.size() - 3), "\r\r>") << c.kind;
        EXPECT_EQ(driver.Command("ATI"), "ELM327 v2.2\r\r>") << c.kind;
        EXPECT_NE(driver.Command("VTPROI").find(DefaultProductTag()), std::string::npos) << c.kind;
    }
}

// A configured text comes back as it is, followed by two carriage returns and the prompt.
TEST(ApplicationFirmware, TextsAreConfigurable) {
    AdapterConfig config = ConfigForKind(0);
    config.elmVersion = "2.4";
    config.versionText = "Kelo V3.1.2";
    config.productText = "HW2 TAG77 rev B";
    AdapterDriver driver(config);
    EXPECT_EQ(driver.Command("ATI"), "ELM327 v2.4\r\r>");
    EXPECT_EQ(driver.Command("VTVERS"), "Kelo V3.1.2\r\r>");
    EXPECT_EQ(driver.Command("VTPROI"), "HW2 TAG77 rev B\r\r>");
}

// Echo is off by default. ATE1's own reply is not echoed because echo starts after it, while ATE0
// is echoed because echo was still on when it arrived. A config with echo set echoes from the
// first command.
TEST(ApplicationFirmware, EchoesOnlyAfterAte1) {
    AdapterDriver driver(ConfigForKind(5));
    EXPECT_EQ(driver.Command("VTVERS"), "BXQ3322 V1.0.3\r\r>");
    EXPECT_EQ(driver.Command("ATE1"), "OK\r\r>");
    EXPECT_EQ(driver.Command("VTVERS"), "VTVERS\rBXQ3322 V1.0.3\r\r>");
    EXPECT_EQ(driver.Command("ATE0"), "ATE0\rOK\r\r>");
    EXPECT_EQ(driver.Command("VTVERS"), "BXQ3322 V1.0.3\r\r>");

    AdapterConfig echoing = ConfigForKind(5);
    echoing.echo = true;
    AdapterDriver second(echoing);
    EXPECT_EQ(second.Command("ATI"), "ATI\rELM327 v2.2\r\r>");
}

TEST(ApplicationFirmware, VersionAdjustmentChangesTheBanner) {
    AdapterDriver driver(ConfigForKind(0));
    // The VTVADJ form's reply is only checked to contain the banner; the ATI that follows shows
    // the new version.
    std::string reply = driver.Command("VTVADJ v2.1");
    EXPECT_NE(reply.find("ELM327"), std::string::npos) << reply;
    EXPECT_EQ(driver.Command("ATI"), "ELM327 v2.1\r\r>");

    EXPECT_EQ(driver.Command("VT ZEZ_ATI ELM327 v2.3"), "OK\r\r>");
    EXPECT_EQ(driver.Command("ATI"), "ELM327 v2.3\r\r>");

    // Without a proper version the banner stays as it is.
    for (const char* bad :
         {"VTVADJ v", "VTVADJ vabc", "VT ZEZ_ATI ELM327 v", "VTVADJ v1234567890"}) {
        EXPECT_EQ(driver.Command(bad), "?\r\r>") << bad;
    }
    EXPECT_EQ(driver.adapter.ElmVersion(), "2.3");
}

// The boot loader's refusal uses one carriage return before the prompt, not two. ATE1 does not
// turn on echo there, and ATI gives no banner.
TEST(ApplicationFirmware, BootLoadersNameNoModelAndShowNoBanner) {
    for (int kind : {0, 3, 5, 9, 7}) {
        AdapterDriver driver(BootLoaderConfig(kind));
        EXPECT_EQ(driver.Command("VTVERS"), "?\r>") << kind;
        driver.Command("ATE1");
        std::string banner = driver.Command("ATI");
        EXPECT_EQ(banner.find("ELM327"), std::string::npos) << kind << ": " << banner;
        EXPECT_EQ(banner.find("ATI"), std::string::npos) << kind << ": no echo";
    }
}

TEST(ApplicationFirmware, CommandsArriveInPiecesAndNoiseIsDropped) {
    AdapterDriver driver(ConfigForKind(2));
    EXPECT_EQ(driver.Send("VT"), "");
    // The explicit length keeps the NUL inside the string. The newline and NUL are dropped, and
    // the pieces join into VTVERS across three sends, with no reply until the carriage return.
    EXPECT_EQ(driver.Send(std::string("\nV\0ER", 5)), "");
    EXPECT_EQ(driver.Send("S\r"), "Zentrik BM V2.2.29\r\r>");
    EXPECT_EQ(driver.Command("VTNOSUCH"), "?\r\r>");
    // Only complete commands are logged, without their carriage return; the noise bytes never
    // appear as a command.
    EXPECT_EQ(driver.adapter.Commands(), (std::vector<std::string>{"VTVERS", "VTNOSUCH"}));
}

TEST(ApplicationFirmware, OverlongCommandIsRefusedAndTheNextOneWorks) {
    AdapterDriver driver(ConfigForKind(2));
    // A 20000-character command is refused with "?", and the input buffer is ready for the next
    // command.
    EXPECT_EQ(driver.Command(std::string(20000, 'A')), "?\r\r>");
    EXPECT_EQ(driver.Command("ATI"), "ELM327 v2.2\r\r>");
}

TEST(ApplicationFirmware, InputAtTheWrongSpeedIsLostAndOutputGarbled) {
    AdapterDriver driver(ConfigForKind(1));
    driver.HostRate(38400);
    // The adapter runs at 115200, so all four bytes of "ATI\r" are lost at 38400 and counted as
    // ignored, and no command is logged.
    EXPECT_EQ(driver.Command("ATI"), "");
    EXPECT_EQ(driver.adapter.IgnoredBytes(), 4);
    EXPECT_TRUE(driver.adapter.Commands().empty());

    // A reply sent at 115200 and read at 38400 holds no text and no prompt.
    driver.HostRate(115200);
    // The Delay fault holds back the ATI reply. The host rate is changed before Wait(10) lets it
    // out, so it is read at the wrong speed.
    driver.adapter.AddFault(Fault{"ATI", 0, FaultAction::Delay, 1, 10});
    EXPECT_EQ(driver.Command("ATI"), "");
    driver.HostRate(38400);
    driver.Wait(10);
    std::string garbled = driver.Take();
    // A garbled reply keeps the byte count of "ELM327 v2.2\r\r>", but each byte is 0x80 or above,
    // so no text and no prompt can be read from it.
    ASSERT_EQ(garbled.size(), std::string("ELM327 v2.2\r\r>").size());
    for (char c : garbled) {
        EXPECT_GE(static_cast<uint8_t>(c), 0x80);
    }
}

TEST(ApplicationFirmware, AnAdapterOfAnySpeedFollowsTheHost) {
    AdapterConfig config = ConfigForKind(6);
    // With kAnyRate the adapter follows whatever rate the host sets, from 9600 up to 921600.
    config.baudRate = kAnyRate;
    AdapterDriver driver(config);
    for (int rate : {9600, 38400, 921600}) {
        driver.HostRate(rate);
        EXPECT_EQ(driver.Command("VTVERS"), "BXQ3422 V1.0.2\r\r>") << rate;
    }
}

}  // namespace
}  // namespace zentrik::sim
