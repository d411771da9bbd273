// The three firmware file parsers on files from the writer: what they accept,
// what they set, and which result each defect gives in each parser.
#include "engine/firmware_parsers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/hex_digits.h"
#include "legacy/legacy_product_line.h"
#include "sim/firmware_writer.h"

namespace zentrik {
namespace {

// Lets the parsers, which take unsigned bytes, read the test's text in place.
const uint8_t* Data(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}
// The parsers take an int length, so the size is cast here once for every call.
int Size(const std::string& text) {
    return static_cast<int>(text.size());
}

// Records a non-fatal failure if the writer could not build the plan, but still returns what it
// wrote so that the test's own checks run and name the case.
WrittenFirmware Write(const FirmwarePlan& plan) {
    WrittenFirmware written = WriteFirmware(plan);
    EXPECT_EQ(written.error, "");
    return written;
}

// The return codes of the three parsers, in the order block, line, 11xx: 1 is an accepted file,
// and each negative value is a parser's own refusal reason.
struct Results {
    int block;
    int line;
    int format11xx;
};

// All three parsers write into one FirmwareFile, so only their return codes mean anything here. A
// braced list is evaluated left to right, so the block parser runs first and the 11xx parser last.
Results ParseWithEach(const std::string& text) {
    FirmwareFile file;
    return {BlockFormatParser(Data(text), Size(text), file),
            LineFormatParser(Data(text), Size(text), file),
            Format11xxParser(Data(text), Size(text), file)};
}

// ---------------------------------------------------------------- accepted

struct KindCase {
    int kind;
    FirmwareFamily family;
    // Compared only in the kFamilyLine branch, so it is 0 for the other families.
    int fileVersion;  // line format only
};

class AcceptedFileTest : public ::testing::TestWithParam<KindCase> {};

// Seven data records plus the information record give the count of 8; the two records written
// after the information record are not counted. Both the stored and the computed whole-file sums
// must equal the sum the writer worked out.
TEST_P(AcceptedFileTest, FamilyTextsCountAndSums) {
    const KindCase& c = GetParam();
    FirmwarePlan plan = PlanForKind(c.kind);
    plan.dataRecords = 7;
    plan.recordsAfterInfo = 2;
    WrittenFirmware written = Write(plan);

    FirmwareFile file;
    ASSERT_EQ(ParseFirmwareFile(Data(written.text), Size(written.text), file), c.family);
    EXPECT_EQ(file.fileFamily, c.family);
    EXPECT_EQ(file.recordCount, written.countedRecords);
    EXPECT_EQ(file.recordCount, 8);
    EXPECT_EQ(file.storedSum, written.wholeFileSum);
    EXPECT_EQ(file.computedSum, written.wholeFileSum);
    EXPECT_EQ(std::string(file.fileModelName), plan.model);
    // Each family carries different texts: 33x files carry only a product tag, line files also
    // carry a version name and a numeric version, and 11xx files carry a model name with a fixed
    // kind.
    switch (c.family) {
        case kFamily33x:
            EXPECT_EQ(std::string(file.fileProductTag), plan.productTag);
            break;
        case kFamilyLine:
            EXPECT_EQ(std::string(file.fileProductTag), plan.productTag);
            EXPECT_EQ(std::string(file.fileVersionName), plan.versionName);
            EXPECT_EQ(file.fileVersion, c.fileVersion);
            break;
        default:
            EXPECT_EQ(file.fileKind, kKindBxq1103);  // refined by the download
            break;
    }
}

// One case for each kind from 0 to 9, with the family that kind's plan is written in and, for the
// line family, the numeric version its version name gives.
INSTANTIATE_TEST_SUITE_P(
    EveryModel, AcceptedFileTest,
    ::testing::Values(KindCase{0, kFamilyLine, 4006}, KindCase{1, kFamilyLine, 2230},
                      KindCase{2, kFamilyLine, 2230}, KindCase{3, kFamilyLine, 2230},
                      KindCase{4, kFamilyLine, 4006}, KindCase{5, kFamily33x, 0},
                      KindCase{6, kFamily33x, 0}, KindCase{9, kFamily33x, 0},
                      KindCase{7, kFamily11xx, 0}, KindCase{8, kFamily11xx, 0}));

// The numeric version is the text after the first 'V' with the dots dropped, so "V2.2.30" reads
// 2230. A final 'X' reads 5 for the older Kelo codes and 9 for any other code. Text that gives no
// number still leaves the file accepted, with a version of 0.
TEST(LineFormatVersion, TextAfterTheFirstVAndTheFinalX) {
    struct Case {
        const char* model;
        const char* versionName;
        int expected;
    };
    const Case cases[] = {
        {"Kelo03", "KeloPro_V4.0.0X", 4005},      // older line: X reads 5
        {"Kelo01", "V4.0.0X", 4005},              //
        {"BXQ3312", "Zentrik_FD_V2.2.2X", 2229},  // newer line: X reads 9
        {"BXQ3322", "V2.2.2X", 2229},             // any other code too
        {"NoSuchCode", "V1.0.0X", 1009},          //
        {"Kelo03", "V2.2.30", 2230},              //
        {"Kelo03", "xVV3.1", 0},                  // after the first 'V' comes another
        {"Kelo03", "V", 0},                       //
    };
    // Every other field keeps the plan's defaults, which the line parser must accept (result 1),
    // so only the version name decides fileVersion.
    for (const Case& c : cases) {
        FirmwarePlan plan;
        plan.model = c.model;
        plan.versionName = c.versionName;
        WrittenFirmware written = Write(plan);
        FirmwareFile file;
        ASSERT_EQ(LineFormatParser(Data(written.text), Size(written.text), file), 1)
            << c.versionName;
        EXPECT_EQ(file.fileVersion, c.expected) << c.model << " " << c.versionName;
    }
}

// The whole file is refused (-1), not just given a version of 0, and the family stays at
// kFamilyNone.
TEST(LineFormatVersion, VersionNameWithoutVIsRefused) {
    FirmwarePlan plan;
    plan.versionName = "KeloPro_v4.0.06";  // lower-case v does not count
    WrittenFirmware written = Write(plan);
    FirmwareFile file;
    EXPECT_EQ(LineFormatParser(Data(written.text), Size(written.text), file), -1);
    EXPECT_EQ(file.fileFamily, kFamilyNone);
}

// The model name is seeded with "stale" so that the test proves the parser writes the empty text
// instead of leaving the old one in place.
TEST(InfoRecordTexts, EmptyTextsInTheShortestInformationRecords) {
    FirmwarePlan block = PlanForKind(6);
    block.productTag = "";
    block.model = "";  // 7 data bytes: two length bytes and the sum
    FirmwarePlan format11xx = PlanForKind(7);
    format11xx.model = "";  // exactly 20 digits
    for (const FirmwarePlan& plan : {block, format11xx}) {
        WrittenFirmware written = Write(plan);
        FirmwareFile file;
        std::strcpy(file.fileModelName, "stale");
        EXPECT_NE(ParseFirmwareFile(Data(written.text), Size(written.text), file), kFamilyNone);
        EXPECT_STREQ(file.fileModelName, "");
    }
}

// Each text fills its record to the limit: 56 bytes for the line record, 130 for the 33x block
// (the largest length the block parser takes), and 127 model characters for 11xx. Only the model
// name is compared.
TEST(InfoRecordTexts, LongestTextsThatFit) {
    FirmwarePlan line;
    line.productTag = std::string(20, 'T');
    line.model = "Kelo03";
    line.versionName = "V" + std::string(26, '1');  // 3 + 20 + 6 + 27 = 56 bytes
    FirmwarePlan block = PlanForKind(6);
    block.productTag = std::string(3, 'T');
    block.model = "Zentrik FS BT" + std::string(107, 'x');  // 7 + 3 + 120 = 130 bytes
    FirmwarePlan format11xx = PlanForKind(7);
    format11xx.model = std::string(127, 'M');
    for (const FirmwarePlan& plan : {line, block, format11xx}) {
        WrittenFirmware written = Write(plan);
        FirmwareFile file;
        ASSERT_NE(ParseFirmwareFile(Data(written.text), Size(written.text), file), kFamilyNone)
            << plan.model;
        EXPECT_EQ(std::string(file.fileModelName), plan.model);
    }
}

// ------------------------------------------------------- defects, per parser

struct DefectCase {
    FirmwareFormat format;
    FirmwareDefect defect;
    Results expected;
    // The defaults give CR LF line ends and no records after the information record; CaseName adds
    // a suffix only when a field differs from these.
    LineEnd lineEnd = LineEnd::kCrLf;
    int recordsAfterInfo = 0;
    int dataBytes = 0;
};

// The name arrays are indexed by the enum values, so their order must stay that of FirmwareFormat
// and LineEnd. gtest allows only letters, digits and '_' in names, and each name must be unique in
// the suite, which is why the line end and the nonzero extras are part of it.
std::string CaseName(const ::testing::TestParamInfo<DefectCase>& info) {
    const char* format[] = {"Block", "Line", "Format11xx"};
    const char* end[] = {"CrLf", "Lf", "Cr"};
    std::string name = std::string(format[static_cast<int>(info.param.format)]) + "_" +
                       FirmwareDefectName(info.param.defect) + "_" +
                       end[static_cast<int>(info.param.lineEnd)];
    if (info.param.recordsAfterInfo > 0) {
        name += "_RecordsAfterInfo";
    }
    if (info.param.dataBytes > 0) {
        name += "_" + std::to_string(info.param.dataBytes);
    }
    for (char& c : name) {
        if (c == '-') {
            c = '_';
        }
    }
    return name;
}

class DefectTest : public ::testing::TestWithParam<DefectCase> {};

// Each format gets a model its own family uses, and the defect goes into record 1 of 5.
// ParseFirmwareFile must accept the file exactly when at least one parser does. Once accepted, its
// count and sums must match what the writer produced.
TEST_P(DefectTest, ResultOfEachParser) {
    const DefectCase& c = GetParam();
    FirmwarePlan plan;
    plan.format = c.format;
    plan.model = c.format == FirmwareFormat::kBlock33x ? "Zentrik FS BT 1.0"
                 : c.format == FirmwareFormat::k11xx   ? "BXQ1101"
                                                       : "BXQ3311";
    plan.versionName = "Zentrik_BM_V2.2.31";
    plan.dataRecords = 5;
    plan.recordsAfterInfo = c.recordsAfterInfo;
    plan.dataBytes = c.dataBytes;
    plan.lineEnd = c.lineEnd;
    plan.defect = c.defect;
    plan.defectRecord = 1;
    WrittenFirmware written = Write(plan);

    // One text is run through all three parsers; a defect must give each parser its own expected
    // code, not just fail the parser of the file's format.
    Results got = ParseWithEach(written.text);
    EXPECT_EQ(got.block, c.expected.block);
    EXPECT_EQ(got.line, c.expected.line);
    EXPECT_EQ(got.format11xx, c.expected.format11xx);

    FirmwareFile file;
    FirmwareFamily family = ParseFirmwareFile(Data(written.text), Size(written.text), file);
    bool accepted = c.expected.block > 0 || c.expected.line > 0 || c.expected.format11xx > 0;
    EXPECT_EQ(family != kFamilyNone, accepted);
    if (accepted) {
        EXPECT_EQ(file.recordCount, written.countedRecords);
        EXPECT_EQ(file.storedSum, file.computedSum);
    }
    // The writer stores the whole-file sum one too high here. The format's own parser runs into a
    // fresh file so that its computed sum can be checked against the true sum and its stored sum
    // against that sum plus one.
    if (c.defect == FirmwareDefect::kWholeFileSum) {
        FirmwareFile own;
        // LineFormatParser also takes an optional product-line argument, so its type does not fit
        // this pointer. A lambda that captures nothing converts to one. The order Block, Line,
        // 11xx must match the enum, as in CaseName.
        int (*parsers[])(const uint8_t*, int, FirmwareFile&) = {
            BlockFormatParser,
            [](const uint8_t* d, int n, FirmwareFile& f) { return LineFormatParser(d, n, f); },
            Format11xxParser};
        parsers[static_cast<int>(c.format)](Data(written.text), Size(written.text), own);
        EXPECT_EQ(own.computedSum, written.wholeFileSum);
        EXPECT_EQ(own.storedSum, written.wholeFileSum + 1);
    }
}

using D = FirmwareDefect;
// Short names keep each row of the table below on one line.
constexpr FirmwareFormat kBlock = FirmwareFormat::kBlock33x;
constexpr FirmwareFormat kLine = FirmwareFormat::kLine;
constexpr FirmwareFormat k11xx = FirmwareFormat::k11xx;

// A line-format file always fails the block parser at its first record (type
// and address read as a length above 130) and the 11xx parser on a line sum;
// 33x files fail the 11xx parser on a line sum and the line parser on the
// length; 11xx files fail the block parser on the length and the line parser
// on the line length.
INSTANTIATE_TEST_SUITE_P(
    Table, DefectTest,
    ::testing::Values(
        DefectCase{kBlock, D::kNone, {1, -1, -3}},
        DefectCase{kBlock, D::kRecordChecksum, {-2, -1, -3}},
        DefectCase{kBlock, D::kWholeFileSum, {-1, -1, -3}},
        DefectCase{kBlock, D::kNoInfoRecord, {-1, -1, -3}},
        DefectCase{kBlock, D::kInfoLengthBytes, {-4, -1, -3}},
        DefectCase{kBlock, D::kShortInfoRecord, {-3, -1, -3}},
        DefectCase{kBlock, D::kLongBlock, {-2, -1, -3}},
        DefectCase{kBlock, D::kExtraByte, {1, -1, -3}},      // bytes after the checksum are ignored
        DefectCase{kBlock, D::kMissingDigit, {-2, -1, -3}},  // the checksum is cut short
        DefectCase{kBlock, D::kSpaceInRecord, {1, -1, -3}},
        DefectCase{kBlock, D::kBlankLine, {1, -1, -3}},
        DefectCase{kBlock, D::kNoFinalLineEnd, {1, -1, -3}},
        DefectCase{kBlock, D::kNone, {1, -1, -3}, LineEnd::kCr, 2},
        DefectCase{kBlock, D::kNone, {1, -1, -3}, LineEnd::kLf, 0, 130},
        DefectCase{kBlock, D::kNone, {1, -1, -2}, LineEnd::kLf, 0, 1},

        DefectCase{kLine, D::kNone, {-2, 1, -3}},
        DefectCase{kLine, D::kNone, {-2, 1, -3}, LineEnd::kLf},
        DefectCase{kLine, D::kNone, {-2, 1, -3}, LineEnd::kCr, 3},
        DefectCase{kLine, D::kRecordChecksum, {-2, -1, -3}},
        DefectCase{kLine, D::kWholeFileSum, {-2, -1, -3}},
        DefectCase{kLine, D::kNoInfoRecord, {-2, -2, -3}},
        DefectCase{kLine, D::kInfoLengthBytes, {-2, -3, -3}},
        DefectCase{kLine, D::kRecordType03, {-2, 1, -3}},  // refused when sending
        DefectCase{kLine, D::kExtraByte, {-2, -1, -3}},
        // 135 digits and CR LF are as many characters as 136 digits and LF.
        DefectCase{kLine, D::kMissingDigit, {-2, -1, -3}},
        DefectCase{kLine, D::kSpaceInRecord, {-2, -1, -3}},
        // A stray character and a one-character line end weigh as much as a
        // CR LF; the record's digits are whole, so it passes.
        DefectCase{kLine, D::kSpaceInRecord, {-2, 1, -3}, LineEnd::kLf},
        DefectCase{kLine, D::kBlankLine, {-2, -1, -3}},
        // With one-character line ends, one empty line weighs as much as a CR LF.
        DefectCase{kLine, D::kBlankLine, {-2, 1, -3}, LineEnd::kLf},
        DefectCase{kLine, D::kNoFinalLineEnd, {-2, -1, -3}},
        // Records after the information record are not examined.
        DefectCase{kLine, D::kNoFinalLineEnd, {-2, 1, -3}, LineEnd::kCrLf, 1},

        DefectCase{k11xx, D::kNone, {-2, -1, 1}},
        DefectCase{k11xx, D::kRecordChecksum, {-2, -1, -3}},
        DefectCase{k11xx, D::kWholeFileSum, {-2, -1, -5}},
        DefectCase{k11xx, D::kNoInfoRecord, {-2, -1, -1}},
        DefectCase{k11xx, D::kInfoTextTooLong, {-2, -1, -6}},
        DefectCase{k11xx, D::kShortInfoRecord, {-2, -1, -4}},
        DefectCase{k11xx, D::kExtraByte, {-2, -1, -3}},
        DefectCase{k11xx, D::kMissingDigit, {-2, -1, -3}},
        DefectCase{k11xx, D::kSpaceInRecord, {-2, -1, 1}},
        DefectCase{k11xx, D::kBlankLine, {-2, -1, 1}},
        DefectCase{k11xx, D::kNoFinalLineEnd, {-2, -1, 1}, LineEnd::kCr},
        DefectCase{k11xx, D::kShortLine, {-2, -1, -2}},
        DefectCase{k11xx, D::kLongLine, {-2, -1, -2}},
        DefectCase{k11xx, D::kNone, {-2, -1, 1}, LineEnd::kLf, 0, 2046},  // 4096 digits
        DefectCase{k11xx, D::kNone, {-2, -1, 1}, LineEnd::kCrLf, 2, 5}),  // 14 digits
    CaseName);

// The main form accepts all three line ends, but the legacy form accepts only CR LF. When it
// accepts, it fills the texts alone and leaves the record count, family and numeric version as
// they were.
TEST(LineFormat, LegacyFormTakesCrLfOnlyAndSetsOnlyTheTexts) {
    struct Case {
        LineEnd lineEnd;
        int main;
        int legacy;
    };
    const Case cases[] = {
        {LineEnd::kCrLf, 1, 1},
        {LineEnd::kLf, 1, -1},
        {LineEnd::kCr, 1, -1},
    };
    for (const Case& c : cases) {
        FirmwarePlan plan = PlanForKind(4);
        plan.dataRecords = 19;
        plan.lineEnd = c.lineEnd;
        WrittenFirmware written = Write(plan);
        FirmwareFile main;
        EXPECT_EQ(LineFormatParser(Data(written.text), Size(written.text), main), c.main);
        FirmwareFile legacy;
        // Seeded with 77 so that the check below shows the legacy parse leaves the count
        // untouched.
        legacy.recordCount = 77;
        EXPECT_EQ(
            LineFormatParser(Data(written.text), Size(written.text), legacy, LegacyProductLine()),
            c.legacy);
        if (c.legacy > 0) {
            EXPECT_STREQ(legacy.fileModelName, "Kelo01");
            EXPECT_STREQ(legacy.fileVersionName, "Kelo01_V4.0.06");
            EXPECT_STREQ(legacy.fileProductTag, plan.productTag.c_str());
            EXPECT_EQ(legacy.recordCount, 77);
            EXPECT_EQ(legacy.fileFamily, kFamilyNone);
            EXPECT_EQ(legacy.fileVersion, 0);
        }
    }
}

// For each defect, placed in record 2 of a default plan, the legacy form must return the very code
// the main form returns, not just any refusal.
TEST(LineFormat, LegacyFormRefusesWhatTheMainFormRefuses) {
    for (D defect : {D::kRecordChecksum, D::kWholeFileSum, D::kMissingDigit, D::kBlankLine,
                     D::kInfoLengthBytes, D::kNoInfoRecord}) {
        FirmwarePlan plan;
        plan.defect = defect;
        plan.defectRecord = 2;
        WrittenFirmware written = Write(plan);
        FirmwareFile main;
        FirmwareFile legacy;
        EXPECT_EQ(
            LineFormatParser(Data(written.text), Size(written.text), legacy, LegacyProductLine()),
            LineFormatParser(Data(written.text), Size(written.text), main))
            << FirmwareDefectName(defect);
    }
}

// The text after the first copy is a junk line, an empty line and a whole second file. The result
// is still 1, and the count of 4 (three data records plus the information record) shows that
// parsing stopped at the first information record.
TEST(LineFormat, WhatFollowsTheInformationRecordIsNotExamined) {
    FirmwarePlan plan;
    plan.dataRecords = 3;
    WrittenFirmware written = Write(plan);
    std::string text = written.text + "not a record at all\r\n\r\n" + written.text;
    FirmwareFile file;
    EXPECT_EQ(LineFormatParser(Data(text), Size(text), file), 1);
    EXPECT_EQ(file.recordCount, 4);
}

// Kinds 1, 6 and 8 give one file of each format: line, 33x and 11xx.
TEST(LowerCaseDigits, CountAsUpperCaseInEveryFormat) {
    for (int kind : {1, 6, 8}) {
        FirmwarePlan plan = PlanForKind(kind);
        plan.lowerCase = true;
        WrittenFirmware written = Write(plan);
        FirmwareFile file;
        EXPECT_NE(ParseFirmwareFile(Data(written.text), Size(written.text), file), kFamilyNone)
            << kind;
        // The 11xx whole-file sum is over the digit characters as upper case.
        EXPECT_EQ(file.computedSum, written.wholeFileSum);
    }
}

// ------------------------------------------------------- lines that overflow

TEST(Format11xx, VeryLongLineIsRefusedByItsDigitCount) {
    // A 100,000-digit line is put ahead of a valid 11xx file. The FirmwareFile is shared, so
    // recordCount is checked only after the first parser: it counts the one line that was refused.
    FirmwarePlan plan = PlanForKind(7);
    WrittenFirmware written = Write(plan);
    std::string text = std::string(100000, 'A') + "\r\n" + written.text;
    FirmwareFile file;
    EXPECT_EQ(Format11xxParser(Data(text), Size(text), file), -2);
    EXPECT_EQ(file.recordCount, 1);
    EXPECT_EQ(BlockFormatParser(Data(text), Size(text), file), -2);  // length AAAA
    EXPECT_EQ(LineFormatParser(Data(text), Size(text), file), -1);
}

TEST(BlockFormat, LengthThatReachesPastTheLineIsRefused) {
    // Each short line is the start of the whole block before it: read past
    // its own digits, the short block would find the earlier bytes and a
    // matching checksum.
    const std::string whole = "000501020304050F\r\n";
    // The whole block "0005 0102030405 0F" has a length of 5 and a checksum of 01+02+03+04+05 =
    // 0x0F. A count of 2 means the whole block passed and the short line was refused as record 2.
    WrittenFirmware written = Write(PlanForKind(6));
    for (const char* shortBlock :
         {"00050102030405\r\n", "0005010203\r\n", "0005\r\n", "00\r\n", " :\r\n"}) {
        std::string text = whole + shortBlock + written.text;
        FirmwareFile file;
        EXPECT_EQ(BlockFormatParser(Data(text), Size(text), file), -2) << shortBlock;
        EXPECT_EQ(file.recordCount, 2);
    }
}

// ------------------------------------------------------------ tiny inputs

TEST(TinyInputs, NoParserAcceptsThemNorReadsPastThem) {
    // Each input is cut from the start of a block, line or 11xx record, or is one that holds only
    // zero digits, so that a parser could begin on it but never finish it.
    const std::string inputs[] = {
        "",
        "\r\n",
        "F",
        "FFF1",
        "FFF10007",
        "FFF1000700000000000000",
        "9911",
        "99110000000000000000",  // a line sum of 0 over nothing, but no model room
        "00FFF1",
        std::string(300, '0'),
        "0000000000000000\r\n",  // an 8-byte empty block with a stray tail
    };
    for (const std::string& input : inputs) {
        // A copy of exactly the input's size, so a read past it shows under
        // the sanitizers.
        std::vector<uint8_t> data(input.begin(), input.end());
        FirmwareFile file;
        EXPECT_EQ(ParseFirmwareFile(data.data(), static_cast<int>(data.size()), file), kFamilyNone)
            << input;
    }
    // With a null pointer and a length of 0, every parser, the legacy form included, must refuse
    // before counting any record.
    FirmwareFile file;
    EXPECT_LT(BlockFormatParser(nullptr, 0, file), 0);
    EXPECT_LT(LineFormatParser(nullptr, 0, file), 0);
    EXPECT_LT(Format11xxParser(nullptr, 0, file), 0);
    EXPECT_LT(LineFormatParser(nullptr, 0, file, LegacyProductLine()), 0);
    EXPECT_EQ(file.recordCount, 0);
}

// ------------------------------------------------------------- fixed order

using Bytes = std::vector<uint8_t>;

// One record as text: two hex digits per byte, then CR LF.
std::string HexLine(const Bytes& bytes) {
    std::string line;
    for (uint8_t b : bytes) {
        AppendHexByte(line, b);
    }
    return line + "\r\n";
}

// A plain 32-bit sum of the bytes in [from, to), never cut to 8 or 16 bits; callers mask it or cut
// it themselves.
uint32_t Sum(const Bytes& bytes, size_t from, size_t to) {
    uint32_t sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += bytes[i];
    }
    return sum;
}

// Writes the low `width` bytes of value, most significant first, so with a width of 2 any sum
// above 0xFFFF loses its high bits.
void AppendBigEndian(Bytes& bytes, uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Ends an 11xx line: the 16-bit sum of everything before it.
void Append11xxSum(Bytes& bytes) {
    AppendBigEndian(bytes, Sum(bytes, 0, bytes.size()), 2);
}

// Adds the character codes of everything but CR and LF, which is how the 11xx information record
// sums the text before it.
uint32_t DigitSum(const std::string& lines) {
    uint32_t sum = 0;
    for (char c : lines) {
        if (c != '\r' && c != '\n') {
            sum += static_cast<uint8_t>(c);
        }
    }
    return sum;
}

// The 11xx information record: 99 11 00 00, then the 4-byte digit sum of every line before it, the
// model text and the line sum. With an empty model it is 10 bytes, or 20 digits.
std::string Info11xx(const std::string& before, const char* model) {
    Bytes info = {0x99, 0x11, 0x00, 0x00};
    AppendBigEndian(info, DigitSum(before), 4);
    info.insert(info.end(), model, model + std::strlen(model));
    Append11xxSum(info);
    return HexLine(info);
}

// 33x blocks that carry an 11xx line sum after their checksum (ignored by
// the block parser), then the 33x information record, then an 11xx one.
std::string BlockAnd11xxFile() {
    std::string text;
    uint32_t blockSum = 0;
    for (int k = 0; k < 4; ++k) {
        // Each block has a length of 0x0010, sixteen data bytes and a checksum that is the low
        // byte of their sum. blockSum takes the whole block but not the 11xx line sum appended
        // after it.
        Bytes block = {0x00, 0x10};
        for (int i = 0; i < 16; ++i) {
            block.push_back(static_cast<uint8_t>(k * 31 + i * 7));
        }
        block.push_back(static_cast<uint8_t>(Sum(block, 2, block.size())));
        blockSum += Sum(block, 0, block.size());
        Append11xxSum(block);
        text += HexLine(block);
    }
    Bytes info = {0xFF, 0xF1, 0x00, 0x07, 0x00, 0x2B, 0x2B};  // two empty texts
    // The whole-file sum covers every block and the information bytes written so far. The checksum
    // byte that follows is the low byte of the sum from byte 4 on, so the sum just written is part
    // of it.
    AppendBigEndian(info, blockSum + Sum(info, 0, info.size()), 4);
    info.push_back(static_cast<uint8_t>(Sum(info, 4, info.size())));
    Append11xxSum(info);
    text += HexLine(info);
    // The 11xx information record sums the digits of both earlier kinds of lines, so that the 11xx
    // parser accepts the same file.
    return text + Info11xx(text, "BXQ1103");
}

// Line-format records that also end in a correct 11xx line sum, then an 11xx
// information record that is also a line-format record, then the line
// format's own information record.
std::string LineAnd11xxFile() {
    // Two bytes from `at` on are free in every record here; choose them so
    // that the 68 bytes sum to 0xFF while bytes 66-67 hold the sum of bytes
    // 0-65.
    auto seal = [](Bytes record, int at) {
        // Tries all 65,536 values of the two free bytes. Each try cuts the record back to 66 bytes
        // and appends the 16-bit line sum of bytes 0-65 as bytes 66-67, then keeps the first value
        // for which the 8-bit sum of all 68 bytes is 0xFF.
        for (int free = 0; free < 0x10000; ++free) {
            record[at] = static_cast<uint8_t>(free >> 8);
            record[at + 1] = static_cast<uint8_t>(free);
            record.resize(66);
            Append11xxSum(record);
            if ((Sum(record, 0, 68) & 0xFF) == 0xFF) {
                return record;
            }
        }
        ADD_FAILURE() << "no two bytes seal the record";
        return record;
    };
    std::string text;
    uint32_t wholeFileSum = 0;
    for (int k = 0; k < 3; ++k) {
        // A 68-byte record makes 136 digits, the record length the line parser reads. Bytes 3 and
        // 4 are left free for seal. record[1] and bytes 5-65 change with k, so each record
        // differs.
        Bytes record(66);
        record[0] = 0x01;  // read as a block, a length above 130
        record[1] = static_cast<uint8_t>(k);
        for (int i = 5; i < 66; ++i) {
            record[i] = static_cast<uint8_t>(k + i);
        }
        record = seal(record, 3);
        // The line format's whole-file sum takes every byte of each record, the 11xx line sum
        // included.
        wholeFileSum += Sum(record, 0, 68);
        text += HexLine(record);
    }
    // The 11xx information record holds the digit sum of the records before it and the model text.
    // Sealed like them, it is also a valid line-format record, and it goes into the line format's
    // whole-file sum.
    Bytes info11xx = {0x99, 0x11, 0x00, 0x00};
    AppendBigEndian(info11xx, DigitSum(text), 4);
    for (char c : std::string("BXQ1101")) {
        info11xx.push_back(static_cast<uint8_t>(c));
    }
    info11xx.resize(66);
    info11xx = seal(info11xx, 2);  // bytes 2-3 are not interpreted
    wholeFileSum += Sum(info11xx, 0, 68);
    text += HexLine(info11xx);

    // The line-format information record: byte 0 is 0 and bytes 1-2 are FF F1. Each text is a
    // length byte XORed with 0x2B, then its characters XORed with 0x4D. Bytes 3-6 stay 0.
    Bytes info(7);
    info[1] = 0xFF;
    info[2] = 0xF1;
    for (const char* t : {"Tag", "BXQ3311", "V2.2.30"}) {
        info.push_back(static_cast<uint8_t>(std::strlen(t) ^ 0x2B));
        for (const char* p = t; *p != '\0'; ++p) {
            info.push_back(static_cast<uint8_t>(*p ^ 0x4D));
        }
    }
    // The texts take 3 length bytes and 3 + 7 + 7 characters, which fit below byte 63. Bytes 63-66
    // hold the 4-byte whole-file sum, which takes in bytes 0-62 of this record.
    info.resize(63);
    AppendBigEndian(info, wholeFileSum + Sum(info, 0, 63), 4);
    // The last byte brings the 8-bit sum of all 68 bytes to 0xFF; if bytes 0-66 sum to 0x...34, it
    // is 0xCB.
    info.push_back(static_cast<uint8_t>(0xFF - (Sum(info, 0, 67) & 0xFF)));
    return text + HexLine(info);
}

// Each file is valid in two formats. ParseFirmwareFile gives the file to the block parser ahead of
// the 11xx one, and the line parser ahead of the 11xx one. With LegacyProductLine only the line
// format is tried, so the block and 11xx file is refused.
TEST(FixedOrder, FileTwoParsersAcceptGoesToTheFirstInOrder) {
    struct Case {
        std::string text;
        Results each;
        FirmwareFamily chosen;
        FirmwareFamily olderLine;  // which tries the line format alone
    };
    const Case cases[] = {
        {BlockAnd11xxFile(), {1, -1, 1}, kFamily33x, kFamilyNone},
        {LineAnd11xxFile(), {-2, 1, 1}, kFamilyLine, kFamilyLine},
    };
    for (const Case& c : cases) {
        Results each = ParseWithEach(c.text);
        EXPECT_EQ(each.block, c.each.block);
        EXPECT_EQ(each.line, c.each.line);
        EXPECT_EQ(each.format11xx, c.each.format11xx);
        FirmwareFile file;
        EXPECT_EQ(ParseFirmwareFile(Data(c.text), Size(c.text), file), c.chosen);
        EXPECT_EQ(file.fileFamily, c.chosen);
        FirmwareFile older;
        EXPECT_EQ(ParseFirmwareFile(Data(c.text), Size(c.text), older, LegacyProductLine()),
                  c.olderLine);
    }
}

// AppendBigEndian keeps only the low 16 bits of the sum, so the 258-byte line stores the cut
// value. The parser compares the full sum and refuses it with a line-sum error (-3), while 257
// bytes still pass.
TEST(Format11xx, LineSumIsThePlainSumNotCutTo16Bits) {
    struct Case {
        int ffBytes;  // content bytes, all 0xFF
        int expected;
    };
    // 257 x 0xFF = 65535 fits; 258 x 0xFF = 65790 would read 0x00FE if cut.
    for (const Case& c : {Case{257, 1}, Case{258, -3}}) {
        Bytes line(c.ffBytes, 0xFF);
        AppendBigEndian(line, Sum(line, 0, line.size()), 2);
        std::string text = HexLine(line);
        text += Info11xx(text, "BXQ1103");
        FirmwareFile file;
        EXPECT_EQ(Format11xxParser(Data(text), Size(text), file), c.expected) << c.ffBytes;
    }
}

// ------------------------------------------------------------- descriptions

TEST(Describe, EveryRefusalHasItsOwnReason) {
    struct Case {
        const char* (*describe)(int);
        int lowest;
    };
    for (const Case& c : {Case{DescribeBlockFormatResult, -4}, Case{DescribeLineFormatResult, -3},
                          Case{Describe11xxFormatResult, -6}}) {
        std::vector<std::string> seen;
        for (int result = -1; result >= c.lowest; --result) {
            std::string reason = c.describe(result);
            EXPECT_NE(reason, c.describe(c.lowest - 1)) << result;  // not "unknown"
            for (const std::string& other : seen) {
                EXPECT_NE(reason, other);
            }
            seen.push_back(reason);
        }
    }
}

}  // namespace
}  // namespace zentrik
