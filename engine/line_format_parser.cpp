// The line format: every line is one 68-byte record (136 digits) whose bytes
// sum to 0xFF; the information record has FF F1 in bytes 1-2 and carries the
// whole-file sum and three texts. The older line takes the same records but
// only with CR LF line ends.
#include <cstring>

#include "engine/device_table.h"
#include "engine/firmware_parsers.h"
#include "engine/hex_text.h"
#include "engine/info_record_text.h"
#include "engine/version_number.h"

namespace zentrik {
namespace {

constexpr int kRecordDigits = 136;
constexpr int kRecordBytes = kRecordDigits / 2;
constexpr int kSumAt = 63;  // bytes 63-66: whole-file sum
constexpr int kTextsFrom = 7;
constexpr uint8_t kRecordSum = 0xFF;

struct InfoTexts {
    char tag[128] = {};
    char model[128] = {};
    char version[128] = {};
};

// Characters from one record's start to the next one's, minus the two of a
// CR LF: 136 digits with CR LF give 136, with a lone CR or LF 135.
bool LineLengthFits(int start, int next, const ProductLine& product) {
    int d = next - start - 2;
    return d == kRecordDigits || (product.anyLineEnd && d == kRecordDigits - 1);
}

bool ReadTexts(const uint8_t* bytes, InfoTexts& texts) {
    int at = kTextsFrom;
    return ReadMaskedText(bytes, at, kSumAt, texts.tag) &&
           ReadMaskedText(bytes, at, kSumAt, texts.model) &&
           ReadMaskedText(bytes, at, kSumAt, texts.version);
}

}  // namespace

int LineFormatParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file,
                     const ProductLine& product) {
    const bool counts = product.parsersCountRecords;
    if (counts) {
        file.recordCount = 0;
    }
    if (firmware == nullptr || firmwareSize <= 0) {
        return kLineNoInfo;
    }
    char digits[kRecordDigits + 1];
    uint8_t bytes[kRecordBytes];
    uint32_t sum = 0;
    int position = 0;
    for (;;) {
        int start = position;
        int digitCount = 0;
        position = NextHexLine(firmware, firmwareSize, start, digits, sizeof digits, &digitCount);
        if (counts) {
            ++file.recordCount;
        }
        // The character count alone would let a line that is one digit
        // short and has one stray character through.
        if (!LineLengthFits(start, position, product) || digitCount != kRecordDigits) {
            return kLineBadRecord;
        }
        HexToBytes(digits, bytes);
        bool info = bytes[1] == 0xFF && bytes[2] == 0xF1;
        int summed = info ? kSumAt : kRecordBytes;
        uint8_t recordSum = 0;
        for (int i = 0; i < kRecordBytes; ++i) {
            recordSum = static_cast<uint8_t>(recordSum + bytes[i]);
            if (i < summed) {
                sum += bytes[i];
            }
        }
        if (recordSum != kRecordSum) {
            return kLineBadRecord;
        }
        if (info) {
            break;
        }
        if (position >= firmwareSize) {
            return kLineNoInfo;
        }
    }

    file.storedSum = BigEndian32(bytes + kSumAt);
    file.computedSum = sum;
    if (file.storedSum != sum) {
        return kLineBadRecord;
    }
    InfoTexts texts;
    if (!ReadTexts(bytes, texts)) {
        return kLineInfoTexts;
    }
    std::memcpy(file.fileProductTag, texts.tag, sizeof texts.tag);
    std::memcpy(file.fileModelName, texts.model, sizeof texts.model);
    std::memcpy(file.fileVersionName, texts.version, sizeof texts.version);
    if (!counts) {
        return kLineAccepted;
    }
    if (!LineFileVersion(file.fileVersionName, FindModelCode(product, file.fileModelName),
                         file.fileVersion)) {
        return kLineBadRecord;
    }
    file.fileFamily = kFamilyLine;
    return kLineAccepted;
}

}  // namespace zentrik
