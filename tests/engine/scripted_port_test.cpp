/*
 * Pins down the ScriptedPort behaviour other suites script against: rule order and use limits, the
 * fallback responder, echo, input clearing, recorded baud rates and reply chunks due later. Ask
 * drives it as an engine would: clear input, write a command, then read byte by byte until a 100
 * ms read fails.
 */
#include "support/scripted_port.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrik {
namespace {

std::string ReadAll(ScriptedPort& port) {
    std::string text;
    unsigned char byte = 0;
    while (port.Read(&byte, 1, 100)) {
        text += static_cast<char>(byte);
    }
    return text;
}

std::string Ask(ScriptedPort& port, const std::string& command) {
    port.ClearInput();
    EXPECT_TRUE(port.Write(reinterpret_cast<const unsigned char*>(command.data()),
                           static_cast<int>(command.size()), 100));
    return ReadAll(port);
}

// Scripts for other suites lean on these rules: first rule that matches
// wins, limited rules get used up, the responder takes the rest.
TEST(ScriptedPort, RulesInOrderThenResponder) {
    ScriptedPort port;
    port.On("VTI\r", "first>", 2);
    port.On("VTI", "second>");
    port.On("VTBL", ScriptedReply("A").Then("B>"), 1);
    port.SetResponder([](const std::string& written) { return "re:" + written; });
    EXPECT_EQ(Ask(port, "VTI\r"), "first>");
    EXPECT_EQ(Ask(port, "VTI\r"), "first>");
    // The first rule allows two uses, so the third VTI falls to the unlimited second rule.
    EXPECT_EQ(Ask(port, "VTI\r"), "second>");
    EXPECT_EQ(Ask(port, "VTBL01\r"), "AB>");
    // The one-use VTBL rule is spent, so the responder answers with the written text.
    EXPECT_EQ(Ask(port, "VTBL02\r"), "re:VTBL02\r");
    port.SetEcho(true);
    EXPECT_EQ(Ask(port, "VTI\r"), "VTI\rsecond>");
    // Each Ask wrote once.
    EXPECT_EQ(port.Writes().size(), 6u);
}

TEST(ScriptedPort, ClearDropsUnreadInputAndBaudRatesAreKept) {
    ScriptedPort port;
    port.Feed("left over");
    EXPECT_EQ(port.Pending(), 9);
    port.ClearInput();
    EXPECT_EQ(port.Pending(), 0);
    // Bytes still on their way are not there to be dropped.
    port.Feed(ScriptedReply("now").Then("late", 60000));
    port.ClearInput();
    EXPECT_EQ(port.Pending(), 4);
    port.SetBaudRateResult(-1);
    EXPECT_EQ(port.SetBaudRate(2000000), -1);
    EXPECT_EQ(port.BaudRates(), std::vector<int>{2000000});
}

TEST(ScriptedPort, LateChunkTimesOutWithoutWaiting) {
    ScriptedPort port;
    port.Feed(ScriptedReply("A").Then("B", 60000));
    unsigned char byte = 0;
    EXPECT_TRUE(port.Read(&byte, 1, 10));
    // The second chunk is due in 60 s, so a 10 ms read fails while it still counts as pending.
    EXPECT_FALSE(port.Read(&byte, 1, 10));
    EXPECT_EQ(port.Pending(), 1);
}

}  // namespace
}  // namespace zentrik
