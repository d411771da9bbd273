// The firmware-file writer: what it promises the download tests (the records
// a download sends), determinism, line ends, and the plans it refuses.
#include "sim/firmware_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/hex_text.h"

namespace zentrik {
namespace {

// Walks the file the way the downloads do: line by line with NextHexLine;
// the line download sends records in pairs from the start of the file, the
// others every line before the information record.
std::vector<std::string> WalkLikeTheDownload(const std::string& text, FirmwareFormat format) {
    // NextHexLine takes bytes; the file text is viewed as bytes without copying.
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    int size = static_cast<int>(text.size());
    std::vector<std::string> lines;
    char digits[4200];
    for (int position = 0; position < size;) {
        // NextHexLine returns the position after the line it read, and the loop stops at the end
        // of the text. The digits are then read as a C string.
        position = NextHexLine(data, size, position, digits, sizeof digits);
        lines.push_back(digits);
    }
    std::vector<std::string> sent;
    if (format == FirmwareFormat::kLine) {
        // Lines go in pairs; an odd last line is never sent. Each sent line loses its first two
        // characters before being compared with sentRecords.
        for (size_t i = 0; i + 1 < lines.size(); i += 2) {
            sent.push_back(lines[i].substr(2));
            sent.push_back(lines[i + 1].substr(2));
        }
        return sent;
    }
    // The other formats send every line before the first that starts with the marker, and send
    // those lines whole.
    const char* marker = format == FirmwareFormat::kBlock33x ? "FFF1" : "9911";
    for (const std::string& line : lines) {
        if (line.compare(0, 4, marker) == 0) {
            break;
        }
        sent.push_back(line);
    }
    return sent;
}

// One writer plan and the number of records its download should send.
struct SentCase {
    int kind;
    int dataRecords;
    int recordsAfterInfo;
    LineEnd lineEnd;
    bool lowerCase;
    size_t expectedSent;
};

TEST(FirmwareWriter, SentRecordsAreWhatADownloadWalkFinds) {
    const SentCase cases[] = {
        {0, 4, 0, LineEnd::kCrLf, false, 4},  // 5 records: the information record is unpaired
        {0, 5, 0, LineEnd::kLf, false, 6},    // 6 records, the information record sent
        {3, 5, 1, LineEnd::kCr, true, 6},     // 7 records: the last one after it is unpaired
        {2, 0, 1, LineEnd::kCrLf, false, 2},  //
        {6, 6, 2, LineEnd::kCrLf, false, 6},  // lines after the information record never sent
        {5, 1, 0, LineEnd::kLf, true, 1},     //
        {7, 3, 2, LineEnd::kCr, false, 3},    //
        {8, 0, 0, LineEnd::kCrLf, true, 0},   //
    };
    for (const SentCase& c : cases) {
        FirmwarePlan plan = PlanForKind(c.kind);
        plan.dataRecords = c.dataRecords;
        plan.recordsAfterInfo = c.recordsAfterInfo;
        plan.lineEnd = c.lineEnd;
        plan.lowerCase = c.lowerCase;
        WrittenFirmware written = WriteFirmware(plan);
        ASSERT_EQ(written.error, "");
        EXPECT_EQ(written.sentRecords, WalkLikeTheDownload(written.text, plan.format))
            << "kind " << c.kind;
        EXPECT_EQ(written.sentRecords.size(), c.expectedSent) << "kind " << c.kind;
        // countedRecords counts the data records plus the information record.
        EXPECT_EQ(written.countedRecords, c.dataRecords + 1);
        if (plan.format == FirmwareFormat::kLine) {
            for (const std::string& record : written.sentRecords) {
                EXPECT_EQ(record.size(), 134u);  // "VTBL" + 134 + "\r" = 139 characters
            }
        }
    }
}

// Six data records plus the information record make 7 lines of 136 characters, each followed by
// the chosen end. No line end of another kind appears, and the text ends with one.
TEST(FirmwareWriter, LineEndsAreExactlyTheChosenOnes) {
    struct Case {
        LineEnd lineEnd;
        const char* end;
        const char* absent;
    };
    for (const Case& c : {Case{LineEnd::kCrLf, "\r\n", "\n\r"}, Case{LineEnd::kLf, "\n", "\r"},
                          Case{LineEnd::kCr, "\r", "\n"}}) {
        FirmwarePlan plan = PlanForKind(1);
        plan.dataRecords = 6;
        plan.lineEnd = c.lineEnd;
        std::string text = WriteFirmware(plan).text;
        EXPECT_EQ(text.find(c.absent), std::string::npos);
        EXPECT_EQ(text.size(), 7 * (136 + std::string(c.end).size()));
        EXPECT_EQ(text.compare(text.size() - std::string(c.end).size(), std::string::npos, c.end),
                  0);
    }
}

// The same plan must give the same text each time. Seed 2 must change the content but not the
// length, so the layout does not depend on the seed.
TEST(FirmwareWriter, SameSeedSameFileOtherSeedOtherContent) {
    for (int kind : {0, 6, 7}) {
        FirmwarePlan plan = PlanForKind(kind);
        std::string first = WriteFirmware(plan).text;
        EXPECT_EQ(WriteFirmware(plan).text, first);
        plan.seed = 2;
        std::string other = WriteFirmware(plan).text;
        EXPECT_EQ(other.size(), first.size());
        EXPECT_NE(other, first);
    }
}

// Each change turns the kind's default plan into one the writer must refuse, with a reason and no
// text.
TEST(FirmwareWriter, RefusesPlansItCannotWrite) {
    struct Case {
        const char* what;
        int kind;
        void (*change)(FirmwarePlan&);
    };
    const Case cases[] = {
        {"negative count", 0, [](FirmwarePlan& p) { p.dataRecords = -1; }},
        {"record defect past the records", 0,
         [](FirmwarePlan& p) {
             p.defect = FirmwareDefect::kRecordChecksum;
             // Valid indices run from 0 to dataRecords - 1, so dataRecords is one past the last
             // record.
             p.defectRecord = p.dataRecords;
         }},
        {"block defect in a line file", 0,
         [](FirmwarePlan& p) { p.defect = FirmwareDefect::kLongBlock; }},
        {"type defect in an 11xx file", 7,
         [](FirmwarePlan& p) { p.defect = FirmwareDefect::kRecordType03; }},
        {"length bytes in an 11xx file", 7,
         [](FirmwarePlan& p) { p.defect = FirmwareDefect::kInfoLengthBytes; }},
        {"line texts past byte 62", 0,
         [](FirmwarePlan& p) { p.versionName = "V" + std::string(40, '1'); }},
        {"33x texts past 130 bytes", 6, [](FirmwarePlan& p) { p.model = std::string(121, 'm'); }},
        {"text of 128", 7, [](FirmwarePlan& p) { p.model = std::string(128, 'm'); }},
        {"block of 131", 6, [](FirmwarePlan& p) { p.dataBytes = 131; }},
        {"11xx line of 4098 digits", 7, [](FirmwarePlan& p) { p.dataBytes = 2047; }},
        {"11xx line of 12 digits", 7, [](FirmwarePlan& p) { p.dataBytes = 4; }},
        {"line record of 70 bytes", 0, [](FirmwarePlan& p) { p.dataBytes = 70; }},
    };
    for (const Case& c : cases) {
        FirmwarePlan plan = PlanForKind(c.kind);
        c.change(plan);
        WrittenFirmware written = WriteFirmware(plan);
        EXPECT_NE(written.error, "") << c.what;
        EXPECT_EQ(written.text, "") << c.what;
    }
}

TEST(FirmwareWriter, SavesTheTextByteForByte) {
    FirmwarePlan plan = PlanForKind(8);
    plan.lineEnd = LineEnd::kCr;
    WrittenFirmware written = WriteFirmware(plan);
    // The gtest random seed goes into the file name, so runs with different seeds use different
    // files.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("zentrik-writer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".hex");
    ASSERT_TRUE(SaveFirmware(written, path.string()));
    // The file is read back in binary, so CR line ends come back exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(path);
    EXPECT_EQ(back, written.text);
    // Saving into a folder that does not exist must fail rather than create the folder.
    EXPECT_FALSE(SaveFirmware(written, (path / "no" / "such" / "folder.hex").string()));
}

TEST(FirmwareWriter, DefectNamesReadBack) {
    // The loop walks the enum values from 0 to kLongLine, so it relies on them being consecutive
    // from 0.
    for (int i = 0; i <= static_cast<int>(FirmwareDefect::kLongLine); ++i) {
        FirmwareDefect defect = static_cast<FirmwareDefect>(i);
        FirmwareDefect back = FirmwareDefect::kNone;
        ASSERT_TRUE(FirmwareDefectFromName(FirmwareDefectName(defect), back)) << i;
        EXPECT_EQ(back, defect);
    }
    // A failed lookup must leave the output value as it was.
    FirmwareDefect unchanged = FirmwareDefect::kBlankLine;
    EXPECT_FALSE(FirmwareDefectFromName("no-such-defect", unchanged));
    EXPECT_EQ(unchanged, FirmwareDefect::kBlankLine);
}

}  // namespace
}  // namespace zentrik
