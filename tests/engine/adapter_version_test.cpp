// Reading the adapter's version for a front end: the version gate's query
// and reply heads per kind and line, the number by the versionNumber rule,
// and nothing reported.
#include "engine/adapter_version.h"

#include <gtest/gtest.h>

#include <string>

#include "legacy/legacy_product_line.h"
#include "support/scripted_port.h"

namespace zentrik {
namespace {

TEST(AdapterVersionTest, ReadsTheGatesQueryAndNumberPerKind) {
    struct Case {
        const char* name;
        DeviceKind kind;
        const ProductLine* product;
        bool echo;
        const char* reply;  // after the echo; null: silent
        const char* query;
        const char* text;
        bool recognised;
        int number;
    } cases[] = {
        {"older pro", kKindKelo03, &MainProductLine(), true, "KeloXX V4.0.06", "VTVERS\r",
         "KeloXX V4.0.06", true, 4006},
        {"final X of the older line", kKindKelo01, &LegacyProductLine(), true, "KeloXX V4.0.0X",
         "VTVERS\r", "KeloXX V4.0.0X", true, 4005},
        {"newer line, no echo", kKindBxq3312, &MainProductLine(), false, "Zentrik FD v2.2.30",
         "VTI\r", "Zentrik FD v2.2.30", true, 2230},
        {"final X of the newer line", kKindBxq3313, &MainProductLine(), true, "Zentrik MC v2.2.2X",
         "VTI\r", "Zentrik MC v2.2.2X", true, 2229},
        {"dashed MC on the main line", kKindBxq3313, &MainProductLine(), true, "Zentrik-MC v2.2.31",
         "VTI\r", "Zentrik-MC v2.2.31", true, 2231},
        {"dashed MC on the older line", kKindBxq3313, &LegacyProductLine(), true,
         "Zentrik-MC v2.2.31", "VTI\r", "Zentrik-MC v2.2.31", false, 0},
        {"another product", kKindBxq3312, &MainProductLine(), true, "Zentrik BM v2.2.30", "VTI\r",
         "Zentrik BM v2.2.30", false, 0},
        {"too old a unit", kKindKelo03, &MainProductLine(), true, "Kelo V3.1", "VTVERS\r",
         "Kelo V3.1", false, 0},
        {"silent", kKindKelo03, &MainProductLine(), true, nullptr, "VTVERS\r", "", false, 0},
        {"33x: text only", kKindBxq3322, &MainProductLine(), true, "BXQ3322 V1.0.3", "VTVERS\r",
         "BXQ3322 V1.0.3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port;
        CommandLink channel(port);
        port.SetEcho(c.echo);
        if (c.reply != nullptr) {
            port.On("", std::string(c.reply) + "\r\r>");
        }
        bool reported = false;
        Job job(channel,
                Reporter{[](void* flag, int, intptr_t) { *static_cast<bool*>(flag) = true; },
                         &reported},
                *c.product);
        const AdapterVersion version = ReadAdapterVersion(job, c.kind);
        ASSERT_FALSE(port.Writes().empty());
        EXPECT_EQ(port.Writes().front(), c.query);
        EXPECT_STREQ(version.text, c.text);
        EXPECT_EQ(version.recognised, c.recognised);
        EXPECT_EQ(version.number, c.number);
        EXPECT_FALSE(reported);
    }
}

}  // namespace
}  // namespace zentrik
