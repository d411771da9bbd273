/*
 * Tests the adapter identification steps against a ScriptedPort, which answers each written
 * command with a scripted reply and records every write. Most tests run a case table with a fresh
 * port per case, so the recorded writes belong to that case alone. The fixture's own port and
 * collected texts serve the single-scenario tests. The DeviceTable tests check the model-code
 * lists of both product lines, the kind lookups per firmware family, the download requests and the
 * version digit per kind.
 */
#include "engine/identification.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter_fixture.h"
#include "engine/device_table.h"

namespace zentrik {
namespace {

using Strings = std::vector<std::string>;

class IdentifyProductTest : public AdapterTest {};

// IdentifyProduct returns 0 only when the VTI reply fits the kind and the VTPROI reply contains
// the file's tag anywhere in it. VTPROI is sent, and adapterKind set to the kind, only once the
// VTI reply fits. For example, kind 1 accepts "Zentrik-MC" on the main line but not on the legacy
// line, where only "Zentrik MC" passes.
TEST_F(IdentifyProductTest, ProductTextAndTag) {
    struct Case {
        int kind;
        const char* vti;   // answer to "VTI\r" after the echo
        const char* proi;  // answer to "VTPROI\r"
        const char* tag;   // the file's product tag
        bool legacy;
        int expected;
        // Whether VTPROI is expected among the writes and adapterKind is expected to become the
        // case's kind.
        bool tagAsked;
    };
    const Case cases[] = {
        {0, "KeloPro v4.0.05", "TAG7", "TAG7", false, 0, true},
        {0, "KeloPro v4.0.05", "xx-TAG7-yy", "TAG7", false, 0, true},  // tag in the middle
        {0, "KeloPro v4.0.05", "TAG8", "TAG7", false, -1, true},
        {0, "KeloPro v4.0.05", "TAG7", "", false, -1, true},  // the file has no tag
        {0, "KeloPro v4.0.05", nullptr, "TAG7", false, -1, true},
        {0, "Kelo01 v3.0", "TAG7", "TAG7", false, -1, false},
        {1, "Q_Tern01 v2.2.29", "TAG7", "TAG7", false, 0, true},
        {1, "Zentrik MC v2.2.29", "TAG7", "TAG7", false, 0, true},
        {1, "Zentrik-MC v2.2.29", "TAG7", "TAG7", false, 0, true},
        {1, "Zentrik-MC v2.2.29", "TAG7", "TAG7", true, -1, false},
        {1, "Zentrik MC v2.2.29", "TAG7", "TAG7", true, 0, true},
        {1, "Zentrik BM v2.2.29", "TAG7", "TAG7", false, -1, false},
        {2, "Zentrik BM v2.2.29", "TAG7", "TAG7", false, 0, true},
        {3, "Zentrik FD v2.2.29", "TAG7", "TAG7", false, 0, true},
        {3, "Zentrik F", "TAG7", "TAG7", false, -1, false},
        {4, "Kelo01 v3.0", "TAG7", "TAG7", false, 0, true},
        {4, "KeloPro v4.0.05", "TAG7", "TAG7", false, -1, false},
        {4, nullptr, "TAG7", "TAG7", false, -1, false},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case, printing "(silent)" for a reply that is never
        // scripted.
        SCOPED_TRACE(std::to_string(c.kind) + " " + (c.vti ? c.vti : "(silent)") + " / " +
                     (c.proi ? c.proi : "(silent)") + " / " + c.tag);
        // A new port per case keeps Writes() to this case's commands only.
        ScriptedPort fresh;
        // With echo on, the port repeats each command before its scripted reply, so the replies in
        // the table are what follows the echo.
        fresh.SetEcho(true);
        // With no rule for a null reply, the port stays silent on that command.
        if (c.vti != nullptr) {
            fresh.On("VTI\r", std::string(c.vti) + "\r\r>");
        }
        if (c.proi != nullptr) {
            fresh.On("VTPROI\r", std::string(c.proi) + "\r\r>");
        }
        // The reporter collects into the fixture's texts, which the check after the loop requires
        // to stay empty over all cases.
        Job job(fresh, Reporter{&AdapterTest::Collect, &texts},
                c.legacy ? LegacyProductLine() : MainProductLine());
        std::strcpy(job.file.fileProductTag, c.tag);
        // 77 is a value no case uses, so the check below can tell whether IdentifyProduct wrote
        // adapterKind.
        job.adapterKind = 77;
        EXPECT_EQ(IdentifyProduct(job, c.kind), c.expected);
        EXPECT_EQ(job.adapterKind, c.tagAsked ? c.kind : 77);
        // VTI is written in every case, including the one where the port never answers it.
        Strings expectedWrites{"VTI\r"};
        if (c.tagAsked) {
            expectedWrites.push_back("VTPROI\r");
        }
        EXPECT_EQ(fresh.Writes(), expectedWrites);
    }
    EXPECT_TRUE(texts.empty());
}

// Kinds outside 0 to 4 have no product text, so IdentifyProduct gives -1 without writing to the
// port.
TEST_F(IdentifyProductTest, KindsWithoutProductTextAskNothing) {
    for (int kind : {-1, 5, 9, 255}) {
        Job job = MakeJob();
        std::strcpy(job.file.fileProductTag, "TAG7");
        EXPECT_EQ(IdentifyProduct(job, kind), -1) << kind;
    }
    EXPECT_FALSE(port.Touched());
}

class CheckElmVersionTest : public AdapterTest {};

// CheckElmVersion gives -5 when the ATI banner's version is above a limit. The limit is v2.3 on
// the main line, for kinds 0 and 4. On the legacy line it is v2.3 for kind 0 and v2.2 for kind 4.
// So "ELM327 v2.3" passes as kind 4 on the main line but fails on the legacy line.
TEST_F(CheckElmVersionTest, BannerVersionLimit) {
    struct Case {
        const char* banner;  // null: silent
        bool echo;
        bool legacy;
        int adapterKind;
        int expected;
    };
    const Case cases[] = {
        {"ELM327 v2.3", true, false, 0, 0},   {"ELM327 v2.4", true, false, 0, -5},
        {"ELM327 v3.0", true, false, 0, -5},  {"ELM327 v1.5", true, false, 0, 0},
        {"ELM327 v2.3", true, false, 4, 0},   {"ELM327 v2.3", true, true, 0, 0},
        {"ELM327 v2.3", true, true, 4, -5},   {"ELM327 v2.2", true, true, 4, 0},
        {"ELM327 v2.4", false, false, 0, -5},  // no echo: still read after the banner head
        {nullptr, true, false, 0, 0},          // nothing to compare: allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.banner ? c.banner : "(silent)") + " kind " +
                     std::to_string(c.adapterKind) + (c.legacy ? " legacy" : "") +
                     (c.echo ? "" : " no echo"));
        ScriptedPort fresh;
        fresh.SetEcho(c.echo);
        if (c.banner != nullptr) {
            // The banner comes framed by CR LF pairs and ends at the prompt.
            fresh.On("ATI\r", std::string("\r\n") + c.banner + "\r\n\r\n>");
        }
        Job job(fresh, Reporter{}, c.legacy ? LegacyProductLine() : MainProductLine());
        job.adapterKind = c.adapterKind;
        EXPECT_EQ(CheckElmVersion(job), c.expected);
        // ATI is written exactly once, whatever the reply.
        EXPECT_EQ(fresh.Writes(), Strings{"ATI\r"});
    }
}

class AdjustElmVersionTest : public AdapterTest {};

// Kinds 0 and 4 read the version from VTI and send "VTVADJ" with a version, expecting "ELM327" and
// that version back. The other kinds read VTVERS and send "VT ZEZ_ATI", expecting "OK". A
// confirmation that does not match gives -4, and a version reply with no 'v' after the echo gives
// -2 with nothing sent. For example, kind 2 at V2.1.05 is raised to v2.3, while V2.2.29 and
// V2.5.00 both get v2.2.
TEST_F(AdjustElmVersionTest, CommandPerKindAndVersion) {
    struct Case {
        int kind;
        const char* version;  // answer to the query after the echo
        const char* command;  // the adjustment sent; null: none
        const char* confirmation;
        int expected;
    };
    const Case cases[] = {
        {2, "Zentrik BM V2.1.05", "VT ZEZ_ATI ELM327 v2.3\r", "OK", 1},
        {2, "Zentrik BM V2.2.29", "VT ZEZ_ATI ELM327 v2.2\r", "OK", 1},
        {2, "Zentrik BM V2.5.00", "VT ZEZ_ATI ELM327 v2.2\r", "OK", 1},
        {1, "Q_Tern01 V2.1", "VT ZEZ_ATI ELM327 v2.3\r", "OK", 1},
        {3, "Zentrik FD V2.0.1", "VT ZEZ_ATI ELM327 v2.2\r", "?", -4},
        {0, "KeloPro v2.1.05", "VTVADJ v2.2\r", "ELM327 v2.2", 1},
        {0, "KeloPro v4.0.05", "VTVADJ v4.0\r", "ELM327 v4.0", 1},
        {0, "KeloPro v2.2>", "VTVADJ v2.2\r", "ELM327 v2.2", 1},
        {4, "Kelo01 v2.0.1", "VTVADJ v2.1\r", "ELM327 v2.1", 1},
        {4, "Kelo01 v2.2.0", "VTVADJ v2.2\r", "ELM327 v2.2", 1},
        {4, "Kelo01 v2", "VTVADJ v2.1\r", "ELM327 v2.1", 1},
        {4, "Kelo01 v3.0", "VTVADJ v3.0\r", "OK", -4},
        {0, "KeloPro 2.1", nullptr, nullptr, -2},  // no 'v' after the echo
        {2, "Zentrik BM 2.1", nullptr, nullptr, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.version);
        ScriptedPort fresh;
        fresh.SetEcho(true);
        // Which command asks for the version depends only on the kind.
        const char* query = c.kind == 0 || c.kind == 4 ? "VTI\r" : "VTVERS\r";
        fresh.On(query, std::string(c.version) + "\r\r>");
        if (c.command != nullptr) {
            // The confirmation reply starts with a CR before its text.
            fresh.On(c.command, std::string("\r") + c.confirmation + "\r\r>");
        }
        Job job(fresh, Reporter{});
        EXPECT_EQ(AdjustElmVersion(job, c.kind), c.expected);
        Strings writes{query};
        if (c.command != nullptr) {
            writes.push_back(c.command);
        }
        EXPECT_EQ(fresh.Writes(), writes);
    }
}

// The first VTI reply is an ELM327 banner rather than a product version. AdjustElmVersion asks VTI
// again and adjusts from the second reply, so exactly two VTI writes precede the adjustment.
TEST_F(AdjustElmVersionTest, AsksAgainAfterBanner) {
    port.Once("VTI\r", "\r\nELM327 v2.3\r\n\r\n>");
    port.On("VTI\r", "KeloPro v2.1.05\r\r>");
    port.On("VTVADJ", "ELM327 v2.2\r\r>");
    Job job = MakeJob();
    EXPECT_EQ(AdjustElmVersion(job, 0), 1);
    EXPECT_EQ(port.Writes(), (Strings{"VTI\r", "VTI\r", "VTVADJ v2.2\r"}));
}

// One job serves all four kinds, since none of them may write anything.
TEST_F(AdjustElmVersionTest, OtherKindsSendNothing) {
    Job job = MakeJob();
    for (int kind : {-1, 5, 9, 255}) {
        EXPECT_EQ(AdjustElmVersion(job, kind), -1) << kind;
    }
    EXPECT_FALSE(port.Touched());
}

class ReadoutTest : public AdapterTest {};

// DeviceVersionReadout writes VTVERS. On a reply ending at the prompt, it reports a label, the
// reply text up to the prompt and a CR LF, then returns 1. A "?" reply gives -2, and a reply
// without a prompt or no reply at all gives -1; in those cases nothing is reported.
TEST_F(ReadoutTest, DeviceVersion) {
    struct Case {
        ScriptedReply answer;  // after the echo
        int expected;
        Strings texts;
    };
    const Case cases[] = {
        {"KeloXX V4.0.05\r\r>", 1, {"device version:", "KeloXX V4.0.05\r\r", "\r\n"}},
        {"BXQ3322 V1.2\r>", 1, {"device version:", "BXQ3322 V1.2\r", "\r\n"}},
        {"?\r>", -2, {}},
        {"OK", -1, {}},  // no prompt
        {ScriptedReply::Silence(), -1, {}},
    };
    for (const Case& c : cases) {
        ScriptedPort fresh;
        fresh.SetEcho(true);
        fresh.On("", c.answer);
        Strings reported;
        Job job(fresh, Reporter{&AdapterTest::Collect, &reported});
        EXPECT_EQ(DeviceVersionReadout(job, 0), c.expected);
        EXPECT_EQ(reported, c.texts);
        EXPECT_EQ(fresh.Writes(), Strings{"VTVERS\r"});
    }
}

// An adapter that echoes the command without its carriage return.
TEST_F(ReadoutTest, DeviceVersionStepsOverEchoWithoutCarriageReturn) {
    // Without echo, the scripted reply itself starts with the command minus its CR, which the
    // readout must skip before the version text.
    port.SetEcho(false);
    port.On("VTVERS\r", "VTVERSKeloXX V4.0.05>");
    Job job = MakeJob();
    EXPECT_EQ(DeviceVersionReadout(job, 4), 1);
    // The reported text ends where the prompt begins, so it carries no CR here.
    EXPECT_EQ(texts, (Strings{"device version:", "KeloXX V4.0.05", "\r\n"}));
}

// AdapterVersionReadout asks with VTI and reports like the device readout; a "Zentrik MC V2" reply
// counts as -2 with nothing reported.
TEST_F(ReadoutTest, AdapterVersion) {
    struct Case {
        const char* answer;
        int expected;
        Strings texts;
    };
    const Case cases[] = {
        {"KeloPro v4.0.05\r\r>", 1, {"Adapter version:", "KeloPro v4.0.05\r\r", "\r\n"}},
        {"Zentrik MC V2\r>", -2, {}},
    };
    for (const Case& c : cases) {
        ScriptedPort fresh;
        fresh.SetEcho(true);
        fresh.On("", c.answer);
        Strings reported;
        Job job(fresh, Reporter{&AdapterTest::Collect, &reported});
        EXPECT_EQ(AdapterVersionReadout(job, 9), c.expected);
        EXPECT_EQ(reported, c.texts);
        EXPECT_EQ(fresh.Writes(), Strings{"VTI\r"});
    }
}

// Kind 10 is refused here while kind 9 is read above, so the readouts accept kinds up to 9.
TEST_F(ReadoutTest, KindsOutsideTableSendNothing) {
    port.On("", "KeloXX V4.0.05>");
    Job job = MakeJob();
    for (int kind : {-1, 10, 255}) {
        EXPECT_EQ(DeviceVersionReadout(job, kind), -1) << kind;
        EXPECT_EQ(AdapterVersionReadout(job, kind), -1) << kind;
    }
    EXPECT_FALSE(port.Touched());
    EXPECT_TRUE(texts.empty());
}

// The main line lists 9 model codes and the legacy line the first 5 of the same list, each list
// ending at an empty code. FindModelCode returns an index only for an exact, case-sensitive match:
// a trailing space, a shorter prefix or a code missing from the line all give -1.
TEST(DeviceTable, ModelCodes) {
    const Strings main{"Kelo03",  "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01",
                       "BXQ3322", "BXQ3422", "BXQ1103", "BXQ1101"};
    for (const ProductLine* line : {&MainProductLine(), &LegacyProductLine()}) {
        const size_t count = line == &MainProductLine() ? 9 : 5;
        size_t i = 0;
        // The ASSERT stops the walk after count entries if the empty end marker is missing.
        for (; line->modelCodes[i][0] != '\0'; ++i) {
            ASSERT_LT(i, count);
            EXPECT_EQ(line->modelCodes[i], main[i]);
            EXPECT_EQ(FindModelCode(*line, main[i].c_str()), static_cast<int>(i));
        }
        EXPECT_EQ(i, count);
    }
    // BXQ3322 sits at index 5, past the legacy line's 5 entries.
    EXPECT_EQ(FindModelCode(LegacyProductLine(), "BXQ3322"), -1);
    for (const char* text : {"", "kelo03", "Kelo03 ", "Kelo0", "BXQ3425"}) {
        EXPECT_EQ(FindModelCode(MainProductLine(), text), -1) << text;
    }
}

// AdapterKindFromVersionReply maps a reply to a kind only within its family. In the 33x family,
// "BXQ332" alone gives kind 5 and BXQ3425 gives 9. The 11xx family gives 7 or 8. A model of the
// other family or an empty reply gives -1, and "?" or "?>" gives kKindBootLoader.
// FileKindFromModelName does the same for the file's model names, where a name without a version,
// or ending at the 'v', gives -1.
TEST(DeviceTable, ModelsOfTheOtherFamilies) {
    struct ReplyCase {
        const char* reply;
        FirmwareFamily family;
        int kind;
    };
    const ReplyCase replies[] = {
        {"BXQ3322 V1.0", kFamily33x, 5}, {"BXQ332", kFamily33x, 5},
        {"BXQ3422 V1", kFamily33x, 6},   {"BXQ3425 V1", kFamily33x, 9},
        {"BXQ1103 V1", kFamily33x, -1},  {"?", kFamily33x, kKindBootLoader},
        {"BXQ1103 V1", kFamily11xx, 7},  {"BXQ1101 V1", kFamily11xx, 8},
        {"BXQ3322", kFamily11xx, -1},    {"?>", kFamily11xx, kKindBootLoader},
        {"", kFamily11xx, -1},
    };
    for (const ReplyCase& c : replies) {
        EXPECT_EQ(AdapterKindFromVersionReply(c.reply, c.family), c.kind) << c.reply;
    }
    const ReplyCase names[] = {
        {"Zentrik FS v2.2.01", kFamily33x, 5}, {"Zentrik FS BT v1", kFamily33x, 6},
        {"Zentrik MS BT v1", kFamily33x, 9},   {"Zentrik FS", kFamily33x, -1},
        {"BXQ1103", kFamily33x, -1},           {"BXQ1103abc", kFamily11xx, 7},
        {"BXQ1101", kFamily11xx, 8},           {"Zentrik FS v", kFamily11xx, -1},
    };
    for (const ReplyCase& c : names) {
        EXPECT_EQ(FileKindFromModelName(c.reply, c.family), c.kind) << c.reply;
    }
    // Each kind's download request names its model, although kind 9 has no model code.
    EXPECT_STREQ(FindDeviceModel(5)->downloadRequest, "VTDLBXQ332\r");
    EXPECT_STREQ(FindDeviceModel(6)->downloadRequest, "VTDLBXQ3422\r");
    EXPECT_STREQ(FindDeviceModel(9)->downloadRequest, "VTDLBXQ3425\r");
    EXPECT_EQ(FindDeviceModel(9)->modelCode, nullptr);
    // Kinds 10 and 255 have no device model at all.
    EXPECT_EQ(FindDeviceModel(255), nullptr);
    EXPECT_EQ(FindDeviceModel(10), nullptr);
}

TEST(DeviceTable, VersionDigitForX) {
    // The version digit is '5' for kinds 0 and 4 and '9' for every other kind shown, including
    // 255.
    const char expected[] = {'5', '9', '9', '9', '5', '9', '9', '9', '9', '9'};
    for (int kind = 0; kind < 10; ++kind) {
        EXPECT_EQ(VersionXDigit(kind), expected[kind]) << kind;
    }
    EXPECT_EQ(VersionXDigit(255), '9');
}

}  // namespace
}  // namespace zentrik
