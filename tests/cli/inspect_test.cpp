// `zentrik-fw inspect` on written firmware files: what it reports for each
// format, and why a damaged file is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "engine/device_table.h"
#include "sim/firmware_writer.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

// Builds a key:value fragment of the JSON output; a string value must come already quoted. For
// example, Field("family", "2") gives "family":2. Each fragment is searched for anywhere in the
// line, so the order of fields does not matter.
std::string Field(const std::string& name, const std::string& value) {
    return "\"" + name + "\":" + value;
}

class InspectTest : public ::testing::Test {
  protected:
    // The written firmware comes back through the out parameter, so a test can compare its sum,
    // counted records and sent records with the report; the return value is the saved path.
    std::string Save(const FirmwarePlan& plan, const char* name, WrittenFirmware& written) {
        written = WriteFirmware(plan);
        EXPECT_EQ(written.error, "");
        return folder.Write(name, written.text);
    }
    // Selects the one-line JSON report or the human report; both run the real zentrik-fw as a
    // child process.
    ChildResult Inspect(const std::string& path, bool json) {
        if (json) {
            return RunChild(ProgramPath("zentrik-fw"), {"inspect", "--json", path});
        }
        return RunChild(ProgramPath("zentrik-fw"), {"inspect", path});
    }
    TempFolder folder;
};

TEST_F(InspectTest, ReportsWhatEachFormatSaysAboutTheFile) {
    // refusedBefore is a space-separated list of the formats that are tried before the accepting
    // one and must show their own refusal entry. For example, kKindBxq1101 expects entries for
    // 33x-block and line but none for 11xx.
    struct Case {
        int kind;
        const char* format;
        int family;
        const char* refusedBefore;  // formats tried first, in order
    } cases[] = {
        {kKindBxq3322, "33x-block", 1, ""},
        {kKindKelo03, "line", 2, "33x-block"},
        {kKindBxq3312, "line", 2, "33x-block"},
        {kKindBxq1101, "11xx", 3, "33x-block line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FirmwarePlan plan = PlanForKind(c.kind);
        // Seven data records keep each file small while still giving a record count that can be
        // checked.
        plan.dataRecords = 7;
        WrittenFirmware written;
        const std::string path = Save(plan, "fw.hex", written);
        const ChildResult result = Inspect(path, true);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string& out = result.out;
        // JSON mode must print exactly one line.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        // The stored sum and the computed sum must both equal the writer's whole-file sum, and
        // sumHolds must be true.
        const std::string sum = std::to_string(written.wholeFileSum);
        for (const std::string& field :
             {Field("accepted", "true"), Field("format", "\"" + std::string(c.format) + "\""),
              Field("family", std::to_string(c.family)), Field("model", "\"" + plan.model + "\""),
              Field("kind", std::to_string(c.kind)),
              Field("records", std::to_string(written.countedRecords)), Field("storedSum", sum),
              Field("computedSum", sum), Field("sumHolds", "true")}) {
            EXPECT_NE(out.find(field), std::string::npos) << field << "\n" << out;
        }
        for (const std::string format : {"33x-block", "line", "11xx"}) {
            // A substring search in the list: "line" is not found in "33x-block", so only the
            // named formats count as refused.
            const bool refused = std::string(c.refusedBefore).find(format) != std::string::npos;
            const std::string entry = "{\"format\":\"" + format + "\",\"result\":";
            // The entry must be present exactly when the format was refused, so an unexpected
            // refusal entry also fails.
            EXPECT_EQ(out.find(entry) != std::string::npos, refused) << format << "\n" << out;
        }
    }
}

// The human report pads every label to the same column; carriage returns are removed first, so the
// expected lines match whether the tool ends lines with CRLF or LF.
TEST_F(InspectTest, LineFileShowsModelKindAndVersionToAPerson) {
    FirmwarePlan plan = PlanForKind(kKindKelo03);
    plan.versionName = "KeloPro_V4.0.06";
    plan.dataRecords = 5;
    WrittenFirmware written;
    const ChildResult result = Inspect(Save(plan, "kelo.hex", written), false);
    EXPECT_EQ(result.exitCode, 0);
    std::string out = result.out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    for (const std::string& line :
         {std::string("line format:      accepted\n"),
          std::string("family:           2 (line download)\n"),
          "product tag:      " + plan.productTag + "\n",
          std::string("model:            Kelo03 (kind 0)\n"),
          std::string("version name:     KeloPro_V4.0.06\n"),
          "records:          " + std::to_string(written.countedRecords) + "\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    }
    // The sum line must end with the verdict that the stored sum holds.
    EXPECT_NE(out.find(", holds\n"), std::string::npos) << out;
}

// A 33x file names its version in its model text; an 11xx file may not.
TEST_F(InspectTest, ShowsTheVersionA33xOr11xxModelTextNames) {
    struct Case {
        int kind;
        const char* model;
        // When line is null, field is also null, and neither report may show a version.
        const char* line;  // null: no version line
        const char* field;
    } cases[] = {
        {kKindBxq3422, "Zentrik FS BT 3.0.12", "version:          3012 (named in the model text)\n",
         "\"version\":3012"},
        {kKindBxq1103, "BXQ1103 V1.0.2", "version:          102 (named in the model text)\n",
         "\"version\":102"},
        {kKindBxq1103, "BXQ1103", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FirmwarePlan plan = PlanForKind(c.kind);
        plan.model = c.model;
        WrittenFirmware written;
        const std::string path = Save(plan, "fw.hex", written);
        std::string human = Inspect(path, false).out;
        human.erase(std::remove(human.begin(), human.end(), '\r'), human.end());
        const std::string json = Inspect(path, true).out;
        // Presence is checked both ways, so a version found in the plain "BXQ1103" text fails the
        // test just as a missing one does.
        EXPECT_EQ(human.find("version:") != std::string::npos, c.line != nullptr) << human;
        EXPECT_EQ(json.find("\"version\":") != std::string::npos, c.field != nullptr) << json;
        if (c.line != nullptr) {
            EXPECT_NE(human.find(c.line), std::string::npos) << human;
            EXPECT_NE(json.find(c.field), std::string::npos) << json;
        }
    }
}

// Records go in pairs: a line file with an odd count after its information
// record has a data record the download never sends.
TEST_F(InspectTest, WarnsOfALineRecordThatIsNeverSent) {
    struct Case {
        int dataRecords;
        int recordsAfterInfo;
        bool warned;
    } cases[] = {{5, 0, false}, {5, 2, false}, {5, 3, true}, {6, 0, false}, {6, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataRecords) + "+" + std::to_string(c.recordsAfterInfo));
        FirmwarePlan plan = PlanForKind(kKindKelo03);
        plan.dataRecords = c.dataRecords;
        plan.recordsAfterInfo = c.recordsAfterInfo;
        WrittenFirmware written;
        const std::string path = Save(plan, "fw.hex", written);
        const ChildResult human = Inspect(path, false);
        const ChildResult json = Inspect(path, true);
        EXPECT_EQ(human.exitCode, 0);
        // The human warning and the JSON warnings entry must agree with each other and with the
        // case.
        EXPECT_EQ(human.out.find("warning:") != std::string::npos, c.warned) << human.out;
        EXPECT_EQ(json.out.find("\"warnings\":[\"the download sends records in pairs") !=
                      std::string::npos,
                  c.warned)
            << json.out;
    }
}

// Each defect is put into record 2 of an otherwise valid line file; exit code 1 and the overall
// refusal are expected in every case.
TEST_F(InspectTest, DamagedFilesAreRefusedWithEachFormatsReason) {
    struct Case {
        FirmwareDefect defect;
        const char* lineReasonPart;
    } cases[] = {
        {FirmwareDefect::kWholeFileSum, "stored 0x"},
        {FirmwareDefect::kNoInfoRecord, "line format:"},
        {FirmwareDefect::kBlankLine, "line format:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FirmwareDefectName(c.defect));
        FirmwarePlan plan = PlanForKind(kKindKelo03);
        plan.defect = c.defect;
        plan.defectRecord = 2;
        WrittenFirmware written;
        const ChildResult result = Inspect(Save(plan, "bad.hex", written), false);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.out.find("refused: no format accepts it"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find(c.lineReasonPart), std::string::npos) << result.out;
    }
}

}  // namespace
}  // namespace zentrik::testing
