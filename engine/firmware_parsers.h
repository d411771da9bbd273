// The three firmware file formats. Each parser walks the buffer in place and
// either accepts it (1, file filled in) or says it is not its format (< 0).
// The buffer is only read. Every parser counts the lines it takes in
// recordCount, also when it refuses (the job's progress step comes from the
// last parser that ran), and fills storedSum and computedSum once it has
// reached the information record.
#pragma once

#include <cstdint>

#include "engine/firmware_file.h"
#include "engine/product_line.h"

namespace zentrik {

enum BlockFormatResult {
    kBlockAccepted = 1,
    kBlockNoInfoOrSum = -1,  // no information record before the end, or whole-file sum wrong
    kBlockBadBlock = -2,     // longer than 130, wrong checksum, or shorter than its length says
    kBlockShortInfo = -3,    // information record with fewer than 7 data bytes
    kBlockInfoTexts = -4,    // a text length runs past the information record's texts
};

enum LineFormatResult {
    kLineAccepted = 1,
    // a line is not 136 digits with its line end, a record does not sum to
    // 0xFF, the whole-file sum is wrong, or the version name has no 'V'
    kLineBadRecord = -1,
    kLineNoInfo = -2,     // no information record before the end
    kLineInfoTexts = -3,  // a text length runs past byte 62 of the information record
};

enum Format11xxResult {
    k11xxAccepted = 1,
    k11xxNoInfo = -1,        // no information record before the end
    k11xxLineLength = -2,    // a line with fewer than 14 or more than 4096 digits
    k11xxLineSum = -3,       // a line whose content does not add up to its line sum
    k11xxShortInfo = -4,     // information record shorter than 20 digits
    k11xxWholeFileSum = -5,  // whole-file sum wrong
    k11xxModelTooLong = -6,  // model code longer than 127 characters
};

// Sets fileProductTag, fileModelName, fileFamily = 1.
int BlockFormatParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file);
// In the line's form (its line ends, and whether it counts records): sets
// fileProductTag, fileModelName, fileVersionName; when counting also
// recordCount, fileVersion (its final 'X' read by the kind that line's
// modelCodes give fileModelName) and fileFamily = 2.
int LineFormatParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file,
                     const ProductLine& product = MainProductLine());
// Sets fileModelName, fileFamily = 3, and fileKind as the family's table says.
int Format11xxParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file);

// A format's parser, as the update job tries it and `inspect` describes it.
struct FormatParser {
    const char* name;  // for people: "33x block format"
    const char* key;   // for JSON: "33x-block"
    FirmwareFamily family;
    int (*parse)(const uint8_t* firmware, int firmwareSize, FirmwareFile& file,
                 const ProductLine& product);
    const char* (*describe)(int result);  // why parse refused, for each negative result
};

// The formats in the fixed order they are tried: 33x block, line, 11xx.
constexpr int kFormatParserCount = 3;
extern const FormatParser kFormatParsers[kFormatParserCount];

// Whether the line tries the format at all (the older line: only its own).
bool TriesFormat(const ProductLine& product, const FormatParser& format);

// Offers the file to the parsers the line tries, in kFormatParsers order;
// returns the family of the first that accepts, or kFamilyNone.
FirmwareFamily ParseFirmwareFile(const uint8_t* firmware, int firmwareSize, FirmwareFile& file,
                                 const ProductLine& product = MainProductLine());

// Why a parser refused a file, in plain words, for each negative result.
const char* DescribeBlockFormatResult(int result);
const char* DescribeLineFormatResult(int result);
const char* Describe11xxFormatResult(int result);

}  // namespace zentrik
