// Reading the adapter's version for a front end: the version gate's query
// and reply heads per kind and line, the number by the versionNumber rule,
// and nothing reported.
#include "engine/adapter_version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/firmware_facts.h"
#include "engine/model_name_version.h"
#include "legacy/legacy_product_line.h"
#include "support/scripted_port.h"

namespace zentrik {
namespace {

// Each case runs ReadAdapterVersion on a fresh scripted port and checks the first write, the
// returned text and the derived number.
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
        // The dotted digits join into one number, so V4.0.06 gives 4006 and v2.2.30 gives 2230;
        // every unrecognised case expects 0.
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
        {"33x: model and version", kKindBxq3322, &MainProductLine(), true, "BXQ3322 V1.0.3",
         "VTVERS\r", "BXQ3322 V1.0.3", true, 103},
        {"33x of another model", kKindBxq3425, &MainProductLine(), true, "BXQ3422 V1.0.2",
         "VTVERS\r", "BXQ3422 V1.0.2", false, 0},
        {"33x boot loader", kKindBxq3422, &MainProductLine(), true, "?", "VTVERS\r", "?", false, 0},
        {"11xx: model and version", kKindBxq1101, &MainProductLine(), false, "BXQ1101 V1.0.1",
         "VTVERS\r", "BXQ1101 V1.0.1", true, 101},
        {"11xx naming no version", kKindBxq1103, &MainProductLine(), true, "BXQ1103", "VTVERS\r",
         "BXQ1103", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port;
        CommandLink channel(port);
        port.SetEcho(c.echo);
        if (c.reply != nullptr) {
            // The reply closes with CR, CR and the > prompt; without a script the port stays
            // silent and the text comes back empty.
            port.On("", std::string(c.reply) + "\r\r>");
        }
        bool reported = false;
        // The reporter only raises a flag, so any report at all during the read fails the case.
        Job job(channel,
                Reporter{[](void* flag, int, intptr_t) { *static_cast<bool*>(flag) = true; },
                         &reported},
                *c.product);
        const AdapterVersion version = ReadAdapterVersion(job, c.kind);
        ASSERT_FALSE(port.Writes().empty());
        // The first write is the version query chosen by kind: VTI for the Bxq3312 and Bxq3313
        // kinds, VTVERS for the others.
        EXPECT_EQ(port.Writes().front(), c.query);
        // The text is the reply without its echo and prompt, and it is returned even when not
        // recognised.
        EXPECT_STREQ(version.text, c.text);
        // Per the cases, a trailing X reads as 5 on the older line (V4.0.0X gives 4005) and as 9
        // on the newer one (v2.2.2X gives 2229), and the dashed MC name counts only on the main
        // line.
        EXPECT_EQ(version.recognised, c.recognised);
        EXPECT_EQ(version.number, c.number);
        EXPECT_FALSE(reported);
    }
}

TEST(AdapterVersionTest, FilesOf33xAnd11xxNameTheirVersionInTheirModelText) {
    struct Case {
        const char* modelName;
        FirmwareFamily family;
        DeviceKind kind;
        bool hasVersion;
        int version;
    } cases[] = {
        {"Zentrik FS v3.0.12", kFamily33x, kKindBxq3322, true, 3012},
        {"Zentrik FS BT 3.0.12", kFamily33x, kKindBxq3422, true, 3012},
        {"Zentrik MS BT v1.0.0X", kFamily33x, kKindBxq3425, true, 1009},
        {"Zentrik FS BT", kFamily33x, kKindBxq3422, false, 0},
        {"Zentrik FS BT beta", kFamily33x, kKindBxq3422, false, 0},
        {"BXQ1103", kFamily11xx, kKindBxq1103, false, 0},
        {"BXQ1101_V1.0.2", kFamily11xx, kKindBxq1101, true, 102},
        {"BXQ1103 v2.1", kFamily11xx, kKindBxq1103, true, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelName);
        FirmwareFile file;
        // snprintf keeps the copy inside the fixed field and terminated.
        std::snprintf(file.fileModelName, sizeof file.fileModelName, "%s", c.modelName);
        // The kind and version come from the model text alone: FS with BT gives Bxq3422, FS
        // without it Bxq3322, and MS BT gives Bxq3425.
        const FirmwareFacts facts = FactsOfParsedFile(file, c.family, MainProductLine());
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.hasVersion, c.hasVersion);
        // A version is found after v, after an underscore-joined V, or bare after BT, as in 3.0.12
        // giving 3012; text with no digits, such as beta, gives none.
        EXPECT_EQ(facts.version, c.version);
    }
    int version = 0;
    // ModelNameVersion refuses a Kelo kind even when the text holds a version.
    EXPECT_FALSE(ModelNameVersion("KeloPro v4.0.05", kKindKelo03, version))
        << "line files name their version apart";
}

}  // namespace
}  // namespace zentrik
