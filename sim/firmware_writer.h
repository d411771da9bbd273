// Writes firmware files of the three formats for tests, the simulated adapter
// and the demo: valid files for any model, or files with one chosen defect.
//
//   FirmwarePlan plan = PlanForKind(kKindBxq3312);   // a valid line-format file
//   plan.dataRecords = 11;
//   plan.lineEnd = LineEnd::kLf;
//   WrittenFirmware file = WriteFirmware(plan);       // file.error empty on success
//   SaveFirmware(file, "fd.hex");
//
// The content bytes come from plan.seed: the same plan always gives the same
// file. Digits are upper case unless lowerCase is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentrik {

enum class FirmwareFormat { kBlock33x, kLine, k11xx };

enum class LineEnd { kCrLf, kLf, kCr };

// One fault written into an otherwise valid file. "The record" is the data
// record plan.defectRecord (0 = the first line of the file).
enum class FirmwareDefect {
    kNone,
    kRecordChecksum,   // the record's checksum (11xx: its line sum) is one too high
    kWholeFileSum,     // the information record states a whole-file sum one too high
    kNoInfoRecord,     // the information record is left out
    kInfoLengthBytes,  // 33x, line: the product tag's length byte points past the texts
    kInfoTextTooLong,  // 11xx: the model code is padded to 128 characters
    kShortInfoRecord,  // 33x: information record of 6 data bytes; 11xx: of 18 digits
    kLongBlock,        // 33x: the record is a block of 131 data bytes, its checksum right
    kRecordType03,     // line: the record has type 0x03, its sum right
    kExtraByte,        // one more byte (00) after the record's last byte
    kMissingDigit,     // the record's last digit is left out
    kSpaceInRecord,    // a space in the middle of the record's digits
    kBlankLine,        // an empty line after the record
    kNoFinalLineEnd,   // the file's last line has no line end
    kShortLine,        // 11xx: the record is a line of 13 digits
    kLongLine,         // 11xx: the record has 4097 digits (a valid 4096-digit line and one more)
};

struct FirmwarePlan {
    FirmwareFormat format = FirmwareFormat::kLine;
    std::string productTag = "ZentrikOBD";
    // Line and 11xx formats: the model code ("Kelo03", "BXQ1103"); 33x: the
    // model name ("Zentrik FS BT 1.2.03").
    std::string model = "Kelo03";
    std::string versionName = "KeloPro_V4.0.06";  // line format only
    int dataRecords = 8;                          // records before the information record
    int recordsAfterInfo = 0;                     // records after it
    // 33x: n, the data bytes of each block (0 to 130, default 128); 11xx:
    // content bytes of each line before its line sum (5 to 2046, default
    // 132; 2046 gives 4096-digit lines). Line records are always 68 bytes.
    int dataBytes = 0;
    LineEnd lineEnd = LineEnd::kCrLf;
    bool lowerCase = false;
    uint32_t seed = 1;
    FirmwareDefect defect = FirmwareDefect::kNone;
    int defectRecord = 0;
};

struct WrittenFirmware {
    std::string error;  // why the plan cannot be written; empty on success
    std::string text;   // the file's bytes
    // Lines a parser counts, up to and including the information record.
    int countedRecords = 0;
    // The whole-file sum over the records as written (what the parser
    // computes; the stored one differs only with kWholeFileSum).
    uint32_t wholeFileSum = 0;
    // What a complete download of the file sends, in order, upper case:
    // line format: every record's digits from the third on (the "VTBL"
    // bodies), the information record and the records after it included,
    // pair by pair, so an unpaired last record is left out; 33x and 11xx:
    // all digits of every line before the information record (the "VTDLDT"
    // and "VTDL" bodies).
    std::vector<std::string> sentRecords;
};

// A valid plan for a DeviceKind (0 to 9): its format, model text, a version
// name and the default product tag. Kinds without a file format give the
// default plan.
FirmwarePlan PlanForKind(int kind);

WrittenFirmware WriteFirmware(const FirmwarePlan& plan);

// Writes written.text to path; false if the file cannot be written.
bool SaveFirmware(const WrittenFirmware& written, const std::string& path);

// Short names of the defects ("record-checksum", "blank-line", ...), for
// command lines and test names; FirmwareDefectFromName gives false for an
// unknown name.
const char* FirmwareDefectName(FirmwareDefect defect);
bool FirmwareDefectFromName(const std::string& name, FirmwareDefect& defect);

}  // namespace zentrik
