// The 33x block format: each line is a block (16-bit length n, n data bytes,
// their 8-bit sum); the information record begins FFF1 and carries the
// whole-file sum over every byte before it.
#include <cstring>

#include "engine/firmware_parsers.h"
#include "engine/hex_text.h"
#include "engine/info_record_text.h"

namespace zentrik {
namespace {

constexpr int kLongestData = 130;
constexpr int kInfoOffset = 4;  // FF F1, then the length
constexpr int kBlockOffset = 2;
// The longest line that matters: an information record of 130 data bytes
// and its checksum. Digits after the checksum are ignored and not kept.
constexpr int kLineBytes = kInfoOffset + kLongestData + 1;
constexpr int kShortestInfoData = 7;
constexpr int kInfoTextsFrom = 5;  // byte 4 is not interpreted

}  // namespace

int BlockFormatParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file) {
    file.recordCount = 0;
    if (firmware == nullptr || firmwareSize <= 0) {
        return kBlockNoInfoOrSum;
    }
    char digits[2 * kLineBytes + 1];
    uint8_t bytes[kLineBytes];
    uint32_t sum = 0;
    int position = 0;
    while (position < firmwareSize) {
        int digitCount = 0;
        position =
            NextHexLine(firmware, firmwareSize, position, digits, sizeof digits, &digitCount);
        ++file.recordCount;
        int held = (digitCount < 2 * kLineBytes ? digitCount : 2 * kLineBytes) / 2;
        bool info = std::strncmp(digits, "FFF1", 4) == 0;
        int offset = info ? kInfoOffset : kBlockOffset;
        if (held < offset) {
            return kBlockBadBlock;
        }
        HexToBytes(digits, bytes);
        for (int i = 0; i < offset; ++i) {
            sum += bytes[i];
        }
        int n = static_cast<int>(BigEndian16(bytes + offset - 2));
        // A block shorter than its length says would have its checksum
        // read from beyond the line.
        if (n > kLongestData || held < offset + n + 1) {
            return kBlockBadBlock;
        }
        uint8_t blockSum = 0;
        for (int i = offset; i < offset + n; ++i) {
            blockSum = static_cast<uint8_t>(blockSum + bytes[i]);
            sum += bytes[i];
        }
        uint8_t checksum = bytes[offset + n];
        if (blockSum != checksum) {
            return kBlockBadBlock;
        }
        if (!info) {
            sum += checksum;
            continue;
        }
        if (n < kShortestInfoData) {
            return kBlockShortInfo;
        }
        const uint8_t* stored = bytes + offset + n - 4;
        for (int i = 0; i < 4; ++i) {
            sum -= stored[i];
        }
        file.storedSum = BigEndian32(stored);
        file.computedSum = sum;
        if (file.storedSum != sum) {
            return kBlockNoInfoOrSum;
        }
        // The texts lie between byte 4 and the stored sum.
        int end = offset + n - 4;
        int at = kInfoTextsFrom;
        char tag[128] = {};
        char model[128] = {};
        if (!ReadMaskedText(bytes, at, end, tag) || !ReadMaskedText(bytes, at, end, model)) {
            return kBlockInfoTexts;
        }
        std::memcpy(file.fileProductTag, tag, sizeof tag);
        std::memcpy(file.fileModelName, model, sizeof model);
        file.fileFamily = kFamily33x;
        return kBlockAccepted;
    }
    return kBlockNoInfoOrSum;
}

}  // namespace zentrik
