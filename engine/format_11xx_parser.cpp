// The 11xx format: lines of 14 to 4096 digits whose content bytes add up to
// the 16-bit line sum at their end; the information record begins 9911 and
// carries a whole-file sum over the digit characters before it and the model
// code in plain text.
#include <cstring>

#include "engine/device_table.h"
#include "engine/firmware_parsers.h"
#include "engine/hex_text.h"
#include "engine/info_record_text.h"

namespace zentrik {
namespace {

constexpr int kShortestLine = 14;
constexpr int kLongestLine = 4096;
constexpr int kShortestInfo = 20;
constexpr int kSumAt = 4;      // bytes 4-7: whole-file sum
constexpr int kModelFrom = 8;  // bytes 8 .. m-3: model code

}  // namespace

int Format11xxParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file) {
    file.recordCount = 0;
    if (firmware == nullptr || firmwareSize <= 0) {
        return k11xxNoInfo;
    }
    // Longer lines are cut here and refused by their full digit count.
    char digits[kLongestLine + 1];
    uint8_t bytes[kLongestLine / 2];
    uint32_t textSum = 0;
    int position = 0;
    while (position < firmwareSize) {
        int digitCount = 0;
        position =
            NextHexLine(firmware, firmwareSize, position, digits, sizeof digits, &digitCount);
        ++file.recordCount;
        if (digitCount < kShortestLine || digitCount > kLongestLine) {
            return k11xxLineLength;
        }
        HexToBytes(digits, bytes);
        int m = digitCount / 2;
        uint32_t contentSum = 0;
        for (int i = 0; i < m - 2; ++i) {
            contentSum += bytes[i];
        }
        if (contentSum != BigEndian16(bytes + m - 2)) {
            return k11xxLineSum;
        }
        if (std::strncmp(digits, "9911", 4) == 0) {
            if (digitCount < kShortestInfo) {
                return k11xxShortInfo;
            }
            file.storedSum = BigEndian32(bytes + kSumAt);
            file.computedSum = textSum;
            if (file.storedSum != textSum) {
                return k11xxWholeFileSum;
            }
            int length = m - 2 - kModelFrom;
            if (length >= static_cast<int>(sizeof file.fileModelName)) {
                return k11xxModelTooLong;
            }
            std::memcpy(file.fileModelName, bytes + kModelFrom, length);
            file.fileModelName[length] = '\0';
            file.fileFamily = kFamily11xx;
            file.fileKind = ParsedFileKind(kFamily11xx);
            return k11xxAccepted;
        }
        for (int i = 0; i < digitCount; ++i) {
            textSum += static_cast<uint8_t>(digits[i]);
        }
    }
    return k11xxNoInfo;
}

}  // namespace zentrik
