// The format check as a whole, and the reasons behind each refusal.
#include "engine/firmware_parsers.h"

namespace zentrik {

// Array order is the order formats are tried, so a file that two formats would take goes to the
// earlier one. The 33x and 11xx parsers take no product line, so lambdas fit them to the shared
// parse signature.
const FormatParser kFormatParsers[kFormatParserCount] = {
    {"33x block format", "33x-block", kFamily33x,
     [](const uint8_t* firmware, int size, FirmwareFile& file, const ProductLine&) {
         return BlockFormatParser(firmware, size, file);
     },
     &DescribeBlockFormatResult},
    {"line format", "line", kFamilyLine, &LineFormatParser, &DescribeLineFormatResult},
    {"11xx format", "11xx", kFamily11xx,
     [](const uint8_t* firmware, int size, FirmwareFile& file, const ProductLine&) {
         return Format11xxParser(firmware, size, file);
     },
     &Describe11xxFormatResult},
};

bool TriesFormat(const ProductLine& product, const FormatParser& format) {
    // A line that does not try every format tries only the line format, so for it
    // ParseFirmwareFile can return only kFamilyLine or kFamilyNone.
    return product.triesEveryFormat || format.family == kFamilyLine;
}

FirmwareFamily ParseFirmwareFile(const uint8_t* firmware, int firmwareSize, FirmwareFile& file,
                                 const ProductLine& product) {
    for (const FormatParser& format : kFormatParsers) {
        // Every parser that runs writes into the same file, recordCount included, so after a
        // refusal the file holds what the last parser left. Only a positive result counts as
        // acceptance.
        if (TriesFormat(product, format) &&
            format.parse(firmware, firmwareSize, file, product) > 0) {
            return format.family;
        }
    }
    // No tried format accepted the file, and its fields hold whatever the last parser that ran
    // set.
    return kFamilyNone;
}

// Maps a BlockFormatParser result to its reason; any other value, 0 included, gives "unknown
// result".
const char* DescribeBlockFormatResult(int result) {
    switch (result) {
        case kBlockAccepted:
            return "accepted";
        case kBlockNoInfoOrSum:
            return "no information record before the end of the file, or its whole-file sum does "
                   "not match";
        case kBlockBadBlock:
            return "a block is longer than 130 bytes, shorter than its length says, or has a "
                   "wrong checksum";
        case kBlockShortInfo:
            return "the information record has fewer than 7 data bytes";
        case kBlockInfoTexts:
            return "a text of the information record runs past its data";
        default:
            return "unknown result";
    }
}

// Same mapping for LineFormatParser; kLineBadRecord stands for four different failures that the
// result cannot tell apart.
const char* DescribeLineFormatResult(int result) {
    switch (result) {
        case kLineAccepted:
            return "accepted";
        case kLineBadRecord:
            return "a line is not one record of 136 hex digits and its line end, a record does "
                   "not sum to 0xFF, the whole-file sum does not match, or the version name has "
                   "no 'V'";
        case kLineNoInfo:
            return "no information record before the end of the file";
        case kLineInfoTexts:
            return "a text of the information record runs past byte 62";
        default:
            return "unknown result";
    }
}

// Same mapping for Format11xxParser, with one text for each refusal.
const char* Describe11xxFormatResult(int result) {
    switch (result) {
        case k11xxAccepted:
            return "accepted";
        case k11xxNoInfo:
            return "no information record before the end of the file";
        case k11xxLineLength:
            return "a line has fewer than 14 or more than 4096 hex digits";
        case k11xxLineSum:
            return "a line's content does not add up to its line sum";
        case k11xxShortInfo:
            return "the information record is shorter than 20 hex digits";
        case k11xxWholeFileSum:
            return "whole-file sum does not match";
        case k11xxModelTooLong:
            return "the model code is longer than 127 characters";
        default:
            return "unknown result";
    }
}

}  // namespace zentrik
