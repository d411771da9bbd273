/*
 * Tests, one scripted exchange per case, how the engine recognizes an adapter and its firmware
 * file: the product-text and tag checks, the ELM banner limit, the version adjustment command, the
 * two version readouts and the device-table lookups. Most table-driven cases build their own
 * ScriptedPort and CommandLink, so the recorded writes belong to that case alone, then compare the
 * return value, any reported texts and the exact commands written. A Job is built on either the
 * main or the legacy product line, and several cases differ only in that choice, which shows where
 * the two lines' rules part. The DeviceTable tests call the lookup functions directly and use no
 * port.
 */
#include "engine/identification.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter_fixture.h"
#include "engine/device_table.h"
#include "legacy/legacy_product_line.h"

namespace zentrik {
namespace {

using Strings = std::vector<std::string>;

// These empty subclasses give each function's tests their own name while reusing AdapterTest's
// port, recorder and MakeJob.
class IdentifyProductTest : public AdapterTest {};

// The product text comes first and the tag second: VTPROI is sent only when the VTI answer matched
// the kind, and only then is the kind stored in job.adapterKind. A match still fails when the tag
// answer lacks the file's tag, when the file's tag is empty, or when the adapter stays silent.
TEST_F(IdentifyProductTest, ProductTextAndTag) {
    struct Case {
        DeviceKind kind;
        const char* vti;   // answer to "VTI\r" after the echo
        const char* proi;  // answer to "VTPROI\r"
        const char* tag;   // the file's product tag
        bool legacy;
        bool expected;
        bool tagAsked;
    };
    // For example, "Zentrik-MC v2.2.29" passes for kKindBxq3313 on the main line but is refused on
    // the legacy line without the tag being asked, while "Zentrik MC" passes on both; "Zentrik F"
    // is too short to match kKindBxq3312.
    const Case cases[] = {
        {kKindKelo03, "KeloPro v4.0.05", "TAG7", "TAG7", false, true, true},
        {kKindKelo03, "KeloPro v4.0.05", "xx-TAG7-yy", "TAG7", false, true,
         true},  // tag in the middle
        {kKindKelo03, "KeloPro v4.0.05", "TAG8", "TAG7", false, false, true},
        {kKindKelo03, "KeloPro v4.0.05", "TAG7", "", false, false, true},  // the file has no tag
        {kKindKelo03, "KeloPro v4.0.05", nullptr, "TAG7", false, false, true},
        {kKindKelo03, "Kelo01 v3.0", "TAG7", "TAG7", false, false, false},
        {kKindBxq3313, "Q_Tern01 v2.2.29", "TAG7", "TAG7", false, true, true},
        {kKindBxq3313, "Zentrik MC v2.2.29", "TAG7", "TAG7", false, true, true},
        {kKindBxq3313, "Zentrik-MC v2.2.29", "TAG7", "TAG7", false, true, true},
        {kKindBxq3313, "Zentrik-MC v2.2.29", "TAG7", "TAG7", true, false, false},
        {kKindBxq3313, "Zentrik MC v2.2.29", "TAG7", "TAG7", true, true, true},
        {kKindBxq3313, "Zentrik BM v2.2.29", "TAG7", "TAG7", false, false, false},
        {kKindBxq3311, "Zentrik BM v2.2.29", "TAG7", "TAG7", false, true, true},
        {kKindBxq3312, "Zentrik FD v2.2.29", "TAG7", "TAG7", false, true, true},
        {kKindBxq3312, "Zentrik F", "TAG7", "TAG7", false, false, false},
        {kKindKelo01, "Kelo01 v3.0", "TAG7", "TAG7", false, true, true},
        {kKindKelo01, "KeloPro v4.0.05", "TAG7", "TAG7", false, false, false},
        {kKindKelo01, nullptr, "TAG7", "TAG7", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + (c.vti ? c.vti : "(silent)") + " / " +
                     (c.proi ? c.proi : "(silent)") + " / " + c.tag);
        ScriptedPort fresh;
        CommandLink freshChannel(fresh);
        fresh.SetEcho(true);
        if (c.vti != nullptr) {
            fresh.On("VTI\r", std::string(c.vti) + "\r\r>");
        }
        if (c.proi != nullptr) {
            fresh.On("VTPROI\r", std::string(c.proi) + "\r\r>");
        }
        // The reports go to the fixture's recorder, which the last check reads: identification
        // reports nothing in any case, whether it passes or fails.
        Job job(freshChannel, ReportTo(recorder),
                c.legacy ? LegacyProductLine() : MainProductLine());
        std::strcpy(job.file.fileProductTag, c.tag);
        // 77 is not one of the kinds used here, so a 77 left afterwards shows that IdentifyProduct
        // never wrote adapterKind.
        job.adapterKind = static_cast<DeviceKind>(77);
        EXPECT_EQ(IdentifyProduct(job, c.kind), c.expected);
        EXPECT_EQ(job.adapterKind, c.tagAsked ? c.kind : 77);
        Strings expectedWrites{"VTI\r"};
        if (c.tagAsked) {
            expectedWrites.push_back("VTPROI\r");
        }
        EXPECT_EQ(fresh.Writes(), expectedWrites);
    }
    EXPECT_TRUE(Texts().empty());
}

// Kinds that have no product text return false before any write, so the shared port stays
// untouched across all four calls.
TEST_F(IdentifyProductTest, KindsWithoutProductTextAskNothing) {
    for (DeviceKind kind : {kKindNone, kKindBxq3322, kKindBxq3425, kKindBootLoader}) {
        Job job = MakeJob();
        std::strcpy(job.file.fileProductTag, "TAG7");
        EXPECT_FALSE(IdentifyProduct(job, kind)) << kind;
    }
    EXPECT_FALSE(port.Touched());
}

class CheckElmVersionTest : public AdapterTest {};

// The banner limit depends on the kind and the line: the main line accepts up to v2.3 for Kelo03
// and refuses v2.4 and v3.0, while the legacy line refuses v2.3 for Kelo01 yet accepts v2.2. A
// silent adapter leaves nothing to compare and passes.
TEST_F(CheckElmVersionTest, BannerVersionLimit) {
    struct Case {
        const char* banner;  // null: silent
        bool echo;
        bool legacy;
        DeviceKind adapterKind;
        bool allowed;
    };
    const Case cases[] = {
        {"ELM327 v2.3", true, false, kKindKelo03, true},
        {"ELM327 v2.4", true, false, kKindKelo03, false},
        {"ELM327 v3.0", true, false, kKindKelo03, false},
        {"ELM327 v1.5", true, false, kKindKelo03, true},
        {"ELM327 v2.3", true, false, kKindKelo01, true},
        {"ELM327 v2.3", true, true, kKindKelo03, true},
        {"ELM327 v2.3", true, true, kKindKelo01, false},
        {"ELM327 v2.2", true, true, kKindKelo01, true},
        {"ELM327 v2.4", false, false, kKindKelo03, false},  // no echo: still read after the banner
                                                            // head
        {nullptr, true, false, kKindKelo03, true},          // nothing to compare: allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.banner ? c.banner : "(silent)") + " kind " +
                     std::to_string(c.adapterKind) + (c.legacy ? " legacy" : "") +
                     (c.echo ? "" : " no echo"));
        ScriptedPort fresh;
        CommandLink freshChannel(fresh);
        fresh.SetEcho(c.echo);
        if (c.banner != nullptr) {
            // The banner sits between line ends, as an ATI answer does, and the prompt follows an
            // empty line.
            fresh.On("ATI\r", std::string("\r\n") + c.banner + "\r\n\r\n>");
        }
        Job job(freshChannel, Reporter{}, c.legacy ? LegacyProductLine() : MainProductLine());
        job.adapterKind = c.adapterKind;
        EXPECT_EQ(CheckElmVersion(job), c.allowed);
        // ATI is the only command written, whatever the answer or the echo setting.
        EXPECT_EQ(fresh.Writes(), Strings{"ATI\r"});
    }
}

class AdjustElmVersionTest : public AdapterTest {};

TEST_F(AdjustElmVersionTest, CommandPerKindAndVersion) {
    struct Case {
        DeviceKind kind;
        bool legacy;
        const char* version;  // answer to the query after the echo
        const char* command;  // the adjustment sent; null: none
        const char* confirmation;
        bool confirmed;
    };
    const Case cases[] = {
        {kKindBxq3311, false, "Zentrik BM V2.1.05", "VT ZEZ_ATI ELM327 v2.3\r", "OK", true},
        {kKindBxq3311, false, "Zentrik BM V2.2.29", "VT ZEZ_ATI ELM327 v2.2\r", "OK", true},
        {kKindBxq3311, false, "Zentrik BM V2.5.00", "VT ZEZ_ATI ELM327 v2.2\r", "OK", true},
        {kKindBxq3313, false, "Q_Tern01 V2.1", "VT ZEZ_ATI ELM327 v2.3\r", "OK", true},
        {kKindBxq3312, false, "Zentrik FD V2.0.1", "VT ZEZ_ATI ELM327 v2.2\r", "?", false},
        {kKindKelo03, false, "KeloPro v2.1.05", "VTVADJ v2.2\r", "ELM327 v2.2", true},
        {kKindKelo03, false, "KeloPro v4.0.05", "VTVADJ v4.0\r", "ELM327 v4.0", true},
        {kKindKelo03, false, "KeloPro v2.2>", "VTVADJ v2.2\r", "ELM327 v2.2", true},
        {kKindKelo01, false, "Kelo01 v2.0.1", "VTVADJ v2.1\r", "ELM327 v2.1", true},
        {kKindKelo01, false, "Kelo01 v2.2.0", "VTVADJ v2.2\r", "ELM327 v2.2", true},
        {kKindKelo01, false, "Kelo01 v2", "VTVADJ v2.1\r", "ELM327 v2.1", true},
        {kKindKelo01, false, "Kelo01 v3.0", "VTVADJ v3.0\r", "OK", false},
        {kKindKelo03, false, "KeloPro 2.1", nullptr, nullptr, false},  // no 'v' after the echo
        {kKindBxq3311, false, "Zentrik BM 2.1", nullptr, nullptr, false},
        // The older line: always "VTVADJ v", and only a version text of at
        // most four characters after the letter (the prompt included).
        {kKindKelo03, true, "KeloPro v2.1", "VTVADJ v2.2\r", "ELM327 v2.2", true},
        {kKindKelo03, true, "KeloPro v2.3", "VTVADJ v2.3\r", "ELM327 v2.3", true},
        {kKindKelo03, true, "KeloPro v2.1.05", nullptr, nullptr, false},
        {kKindKelo01, true, "Kelo01 v2.0", "VTVADJ v2.1\r", "ELM327 v2.1", true},
        {kKindKelo01, true, "Kelo01 v2.1", "VTVADJ v2.1\r", "OK", false},
        {kKindBxq3311, true, "Zentrik BM V2.1", "VTVADJ v2.2\r", "ELM327 v2.2", true},
        {kKindBxq3311, true, "Zentrik BM V2.1.05", nullptr, nullptr, false},
        {kKindBxq3322, true, "BXQ3322 V2.5", "VTVADJ v2.5\r", "ELM327 v2.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.version + (c.legacy ? " legacy" : ""));
        ScriptedPort fresh;
        CommandLink freshChannel(fresh);
        fresh.SetEcho(true);
        // Kelo kinds are queried with VTI and every other kind with VTVERS; the query is always
        // the first write.
        const char* query = c.kind == kKindKelo03 || c.kind == kKindKelo01 ? "VTI\r" : "VTVERS\r";
        fresh.On(query, std::string(c.version) + "\r\r>");
        if (c.command != nullptr) {
            fresh.On(c.command, std::string("\r") + c.confirmation + "\r\r>");
        }
        Job job(freshChannel, Reporter{}, c.legacy ? LegacyProductLine() : MainProductLine());
        // The result is true only when the answer confirms the command: "OK" for the ZEZ_ATI form,
        // or "ELM327 v" with the adjusted version for VTVADJ. Zentrik FD answering "?" and Kelo01
        // v3.0 answering "OK" both give false.
        EXPECT_EQ(AdjustElmVersion(job, c.kind), c.confirmed);
        Strings writes{query};
        if (c.command != nullptr) {
            writes.push_back(c.command);
        }
        EXPECT_EQ(fresh.Writes(), writes);
    }
}

// When the first VTI answer is an ELM327 banner rather than a product version, the query is sent
// again and the second answer decides, so KeloPro v2.1.05 leads to VTVADJ v2.2.
TEST_F(AdjustElmVersionTest, AsksAgainAfterBanner) {
    port.Once("VTI\r", "\r\nELM327 v2.3\r\n\r\n>");
    port.On("VTI\r", "KeloPro v2.1.05\r\r>");
    port.On("VTVADJ", "ELM327 v2.2\r\r>");
    Job job = MakeJob();
    EXPECT_TRUE(AdjustElmVersion(job, kKindKelo03));
    EXPECT_EQ(port.Writes(), (Strings{"VTI\r", "VTI\r", "VTVADJ v2.2\r"}));
}

TEST_F(AdjustElmVersionTest, OtherKindsSendNothing) {
    // The older line also adjusts a kind 5 (in the table above).
    const DeviceKind mainKinds[] = {kKindNone, kKindBxq3322, kKindBxq3425, kKindBootLoader};
    // kKindBxq3422 stands in that kind's place here, so each line is checked only with kinds it
    // leaves alone.
    const DeviceKind legacyKinds[] = {kKindNone, kKindBxq3422, kKindBxq3425, kKindBootLoader};
    Job job = MakeJob();
    for (DeviceKind kind : mainKinds) {
        EXPECT_FALSE(AdjustElmVersion(job, kind)) << kind;
    }
    Job legacy = MakeJob(LegacyProductLine());
    for (DeviceKind kind : legacyKinds) {
        EXPECT_FALSE(AdjustElmVersion(legacy, kind)) << kind << " legacy";
    }
    // Both jobs share the fixture's port, so one untouched check covers all eight calls.
    EXPECT_FALSE(port.Touched());
}

class ReadoutTest : public AdapterTest {};

// Both readouts: the command each sends, and what each shows for an answer
// (nothing at all when the answer holds no version).
TEST_F(ReadoutTest, Versions) {
    using Readout = bool (*)(Job&, DeviceKind);
    struct Case {
        Readout readout;
        DeviceKind kind;
        const char* command;
        ScriptedReply answer;  // after the echo
        Strings texts;         // none: nothing shown
    };
    // Each readout returns true exactly when it shows something: a label, the answer with its
    // prompt cut off but its carriage returns kept, and then a line end. DeviceVersionReadout
    // needs a 'V' in the answer and AdapterVersionReadout a lowercase 'v'; a missing prompt or
    // silence shows nothing.
    const Case cases[] = {
        {DeviceVersionReadout,
         kKindKelo03,
         "VTVERS\r",
         "KeloXX V4.0.05\r\r>",
         {"device version:", "KeloXX V4.0.05\r\r", "\r\n"}},
        {DeviceVersionReadout,
         kKindKelo03,
         "VTVERS\r",
         "BXQ3322 V1.2\r>",
         {"device version:", "BXQ3322 V1.2\r", "\r\n"}},
        {DeviceVersionReadout, kKindKelo03, "VTVERS\r", "?\r>", {}},  // no 'V'
        {DeviceVersionReadout, kKindKelo03, "VTVERS\r", "OK", {}},    // no prompt
        {DeviceVersionReadout, kKindKelo03, "VTVERS\r", ScriptedReply::Silence(), {}},
        {AdapterVersionReadout,
         kKindBxq3425,
         "VTI\r",
         "KeloPro v4.0.05\r\r>",
         {"Adapter version:", "KeloPro v4.0.05\r\r", "\r\n"}},
        {AdapterVersionReadout, kKindBxq3425, "VTI\r", "Zentrik MC V2\r>", {}},  // no 'v'
    };
    for (const Case& c : cases) {
        ScriptedPort fresh;
        CommandLink freshChannel(fresh);
        fresh.SetEcho(true);
        fresh.On("", c.answer);
        testing::RecordingReporter reported;
        Job job(freshChannel, ReportTo(reported));
        EXPECT_EQ(c.readout(job, c.kind), !c.texts.empty()) << c.command;
        EXPECT_EQ(reported.Texts(), c.texts);
        // Each readout writes its one command and nothing more, even after an answer it rejects.
        EXPECT_EQ(fresh.Writes(), Strings{c.command});
    }
}

// An adapter that echoes the command without its carriage return.
TEST_F(ReadoutTest, DeviceVersionStepsOverEchoWithoutCarriageReturn) {
    // With echo off, the scripted reply carries the echoed command itself, glued to the version
    // text. The shown text drops both the echo and the prompt, and has no carriage returns to
    // keep.
    port.SetEcho(false);
    port.On("VTVERS\r", "VTVERSKeloXX V4.0.05>");
    Job job = MakeJob();
    EXPECT_TRUE(DeviceVersionReadout(job, kKindKelo01));
    EXPECT_EQ(Texts(), (Strings{"device version:", "KeloXX V4.0.05", "\r\n"}));
}

TEST_F(ReadoutTest, KindsOutsideTableSendNothing) {
    port.On("", "KeloXX V4.0.05>");
    Job job = MakeJob();
    // Kind 10 lies past kinds 0 to 9, the range the DeviceTable tests walk, so, like kKindNone and
    // kKindBootLoader, it gives false with no write and no text.
    for (DeviceKind kind : {kKindNone, static_cast<DeviceKind>(10), kKindBootLoader}) {
        EXPECT_FALSE(DeviceVersionReadout(job, kind)) << kind;
        EXPECT_FALSE(AdapterVersionReadout(job, kind)) << kind;
    }
    EXPECT_FALSE(port.Touched());
    EXPECT_TRUE(Texts().empty());
}

// The legacy line's codes are the first five of the main line's nine, in the same order, and a
// code's index is its DeviceKind. Each list ends at an entry whose first character is NUL.
TEST(DeviceTable, ModelCodes) {
    const Strings main{"Kelo03",  "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01",
                       "BXQ3322", "BXQ3422", "BXQ1103", "BXQ1101"};
    for (const ProductLine* product : {&MainProductLine(), &LegacyProductLine()}) {
        const size_t count = product == &MainProductLine() ? 9 : 5;
        size_t i = 0;
        for (; product->modelCodes[i][0] != '\0'; ++i) {
            ASSERT_LT(i, count);
            EXPECT_EQ(product->modelCodes[i], main[i]);
            EXPECT_EQ(FindModelCode(*product, main[i].c_str()), static_cast<DeviceKind>(i));
        }
        EXPECT_EQ(i, count);
    }
    // A lookup searches only the given line's own list, so BXQ3322, sixth on the main line, is
    // unknown to the legacy one.
    EXPECT_EQ(FindModelCode(LegacyProductLine(), "BXQ3322"), kKindNone);
    // Matching is exact: a different case, a trailing space or a shortened code all give
    // kKindNone, as does a model that is on neither list.
    for (const char* text : {"", "kelo03", "Kelo03 ", "Kelo0", "BXQ3425"}) {
        EXPECT_EQ(FindModelCode(MainProductLine(), text), kKindNone) << text;
    }
}

// The family decides which replies and names count. AdapterKindFromVersionReply maps even the
// shortened "BXQ332" to kKindBxq3322 and reads "?" or "?>" as the boot loader. It gives kKindNone
// for another family's model, for an empty reply, and for any reply in kFamilyLine.
TEST(DeviceTable, ModelsOfTheOtherFamilies) {
    struct ReplyCase {
        const char* reply;
        FirmwareFamily family;
        DeviceKind kind;
    };
    const ReplyCase replies[] = {
        {"BXQ3322 V1.0", kFamily33x, kKindBxq3322},
        {"BXQ332", kFamily33x, kKindBxq3322},
        {"BXQ3422 V1", kFamily33x, kKindBxq3422},
        {"BXQ3425 V1", kFamily33x, kKindBxq3425},
        {"BXQ1103 V1", kFamily33x, kKindNone},
        {"?", kFamily33x, kKindBootLoader},
        {"BXQ1103 V1", kFamily11xx, kKindBxq1103},
        {"BXQ1101 V1", kFamily11xx, kKindBxq1101},
        {"BXQ3322", kFamily11xx, kKindNone},
        {"?>", kFamily11xx, kKindBootLoader},
        {"", kFamily11xx, kKindNone},
        {"BXQ3322", kFamilyLine, kKindNone},
    };
    for (const ReplyCase& c : replies) {
        EXPECT_EQ(AdapterKindFromVersionReply(c.reply, c.family), c.kind) << c.reply;
    }
    // FileKindFromModelName needs the version mark on a 33x name, so a bare "Zentrik FS" is
    // refused. An 11xx name only needs its model code at the start, as "BXQ1103abc" shows.
    const ReplyCase names[] = {
        {"Zentrik FS v2.2.01", kFamily33x, kKindBxq3322},
        {"Zentrik FS BT v1", kFamily33x, kKindBxq3422},
        {"Zentrik MS BT v1", kFamily33x, kKindBxq3425},
        {"Zentrik FS", kFamily33x, kKindNone},
        {"BXQ1103", kFamily33x, kKindNone},
        {"BXQ1103abc", kFamily11xx, kKindBxq1103},
        {"BXQ1101", kFamily11xx, kKindBxq1101},
        {"Zentrik FS v", kFamily11xx, kKindNone},
        {"Kelo03", kFamilyLine, kKindNone},
    };
    for (const ReplyCase& c : names) {
        EXPECT_EQ(FileKindFromModelName(c.reply, c.family), c.kind) << c.reply;
    }
    EXPECT_STREQ(FindDeviceModel(kKindBxq3322)->downloadRequest, "VTDLBXQ332\r");
    EXPECT_STREQ(FindDeviceModel(kKindBxq3422)->downloadRequest, "VTDLBXQ3422\r");
    EXPECT_STREQ(FindDeviceModel(kKindBxq3425)->downloadRequest, "VTDLBXQ3425\r");
    EXPECT_EQ(FindDeviceModel(kKindBootLoader), nullptr);
    EXPECT_EQ(FindDeviceModel(static_cast<DeviceKind>(10)), nullptr);
    // Only the FS adapter moves to 2 Mbps; an 11xx file is one for the BXQ1103
    // until its model name is read.
    for (int kind = 0; kind < 10; ++kind) {
        // The loop dereferences each entry, so every kind 0 through 9 has a model entry. Only
        // kKindBxq3322's entry carries a fast link, at 2,000,000 baud.
        const FastLink* fast = FindDeviceModel(static_cast<DeviceKind>(kind))->fastLink;
        EXPECT_EQ(fast != nullptr, kind == kKindBxq3322) << kind;
    }
    EXPECT_EQ(FindDeviceModel(kKindBxq3322)->fastLink->rate, 2000000);
    EXPECT_EQ(ParsedFileKind(kFamily11xx), kKindBxq1103);
    EXPECT_EQ(ParsedFileKind(kFamily33x), kKindNone);
}

TEST(DeviceTable, VersionDigitForX) {
    // Kinds 0 and 4, which are Kelo03 and Kelo01 by the order of the main line's codes, give '5'.
    // Every other kind, the boot loader included, gives '9'.
    const char expected[] = {'5', '9', '9', '9', '5', '9', '9', '9', '9', '9'};
    for (int kind = 0; kind < 10; ++kind) {
        EXPECT_EQ(VersionXDigit(static_cast<DeviceKind>(kind)), expected[kind]) << kind;
    }
    EXPECT_EQ(VersionXDigit(kKindBootLoader), '9');
}

}  // namespace
}  // namespace zentrik
