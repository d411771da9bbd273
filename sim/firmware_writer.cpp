/*
 * Writes firmware files for tests from a FirmwarePlan, in three formats: line records, 33x blocks
 * and 11xx lines. WriteFirmware has a Builder check the plan and builds it only when no problem is
 * found. Data lines come first, with deterministic pseudo-random content. Then comes the
 * information record, carrying a whole-file sum over the lines before it, and then any records
 * after it. At most one planned defect is worked into the bytes, the digits or the text. Besides
 * the text, the result holds the expected whole-file sum, the counted records and the records
 * expected to be sent, for tests to compare against.
 */
#include "sim/firmware_writer.h"

#include <cstdio>

#include "comm/hex_digits.h"

namespace zentrik {
namespace {

using Bytes = std::vector<uint8_t>;

// A line-format data record is 68 bytes: a type byte, two address bytes, 64 content bytes and a
// closing checksum byte.
constexpr int kLineRecordBytes = 68;
// The information record keeps the whole-file sum in bytes 63 to 66, so its texts must end by byte
// 62.
constexpr int kLineSumAt = 63;
// The masked texts start at byte 7, after the zero bytes and the FF F1 marker.
constexpr int kLineTextsFrom = 7;
// A 33x block's two-byte length may not exceed 130; the long-block defect writes 131.
constexpr int kLongestBlockData = 130;
constexpr int kDefaultBlockData = 128;
constexpr int kDefault11xxContent = 132;
constexpr int kLongest11xxContent = 2046;  // 4096 digits with the line sum
constexpr int kShortest11xxContent = 5;    // 14 digits with the line sum
// Texts are capped at 127 characters; the too-long 11xx defect pads the model to 128.
constexpr int kLongestText = 127;
constexpr uint8_t k11xxDataTag = 0x20;  // keeps data lines from reading as 9911 or as a block

// splitmix64: the same sequence on every platform and compiler.
class ContentBytes {
  public:
    // The 32-bit seed starts the 64-bit state, so equal plans give equal content bytes.
    explicit ContentBytes(uint32_t seed) : state_(seed) {}
    uint8_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint8_t>((z ^ (z >> 31)) >> 24);
    }
    // A byte from 0 to top.
    uint8_t UpTo(int top) { return static_cast<uint8_t>(Next() % (top + 1)); }

  private:
    uint64_t state_;
};

// One output line; its digits can differ from its bytes after a digit defect.
struct Line {
    Bytes bytes;
    std::string digits;  // upper case, as the parsers see them
};

std::string ToDigits(const Bytes& bytes) {
    std::string digits;
    digits.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        AppendHexByte(digits, b);
    }
    return digits;
}

// Writes value's low width bytes, most significant first, at bytes[at]; the room must already
// exist. For example, 320 with width 2 writes 01 40.
void PutBigEndian(Bytes& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    }
}

void AppendBigEndian(Bytes& bytes, uint32_t value, int width) {
    bytes.resize(bytes.size() + width);
    PutBigEndian(bytes, bytes.size() - width, value, width);
}

// The length byte is masked with 0x2B and each character with 0x4D, so a text takes one byte more
// than its length.
void AppendMaskedText(Bytes& bytes, const std::string& text) {
    bytes.push_back(static_cast<uint8_t>(text.size() ^ 0x2B));
    for (char c : text) {
        bytes.push_back(static_cast<uint8_t>(c ^ 0x4D));
    }
}

// An 8-bit sum that wraps, over [from, to) clipped to the vector's end.
uint8_t Sum8(const Bytes& bytes, size_t from, size_t to) {
    uint8_t sum = 0;
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

uint32_t Sum32(const Bytes& bytes, size_t from, size_t to) {
    uint32_t sum = 0;
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        sum += bytes[i];
    }
    return sum;
}

// Defects tied to one data record; for these, Check requires defectRecord to name a data record.
bool IsRecordDefect(FirmwareDefect defect) {
    switch (defect) {
        case FirmwareDefect::kRecordChecksum:
        case FirmwareDefect::kLongBlock:
        case FirmwareDefect::kRecordType03:
        case FirmwareDefect::kExtraByte:
        case FirmwareDefect::kMissingDigit:
        case FirmwareDefect::kSpaceInRecord:
        case FirmwareDefect::kBlankLine:
        case FirmwareDefect::kShortLine:
        case FirmwareDefect::kLongLine:
            return true;
        default:
            return false;
    }
}

// Which formats a defect applies to; Check refuses a plan whose defect does not fit its format.
bool DefectFits(FirmwareDefect defect, FirmwareFormat format) {
    switch (defect) {
        case FirmwareDefect::kInfoLengthBytes:
            return format != FirmwareFormat::k11xx;
        case FirmwareDefect::kInfoTextTooLong:
        case FirmwareDefect::kShortLine:
        case FirmwareDefect::kLongLine:
            return format == FirmwareFormat::k11xx;
        case FirmwareDefect::kShortInfoRecord:
            return format != FirmwareFormat::kLine;
        case FirmwareDefect::kLongBlock:
            return format == FirmwareFormat::kBlock33x;
        case FirmwareDefect::kRecordType03:
            return format == FirmwareFormat::kLine;
        default:
            return true;
    }
}

// Builds the lines of one file; each format fills in data records, the
// information record over the records before it, and the defect.
class Builder {
  public:
    // Keeps a reference to the plan, so the plan must outlive the Builder, as it does inside
    // WriteFirmware.
    explicit Builder(const FirmwarePlan& plan) : plan_(plan), content_(plan.seed) {}

    std::string Check() const;
    void Build(WrittenFirmware& out);

  private:
    bool Defect(FirmwareDefect defect) const { return plan_.defect == defect; }
    bool DefectOn(FirmwareDefect defect, int index) const {
        return Defect(defect) && index == plan_.defectRecord;
    }
    int DataBytes() const;

    Line DataLine(int index);
    Bytes LineRecord(int index);
    Bytes Block(int index);
    Bytes Line11xx(int index, int content);
    void ApplyByteDefects(int index, Bytes& bytes);
    void ApplyDigitDefects(int index, Line& line);

    // Whole-file sum over the lines before the information record.
    uint32_t SumBefore(const std::vector<Line>& lines) const;
    Bytes InfoRecord(uint32_t sumBefore, uint32_t& wholeFileSum) const;
    Bytes LineInfo(uint32_t sumBefore, uint32_t& wholeFileSum) const;
    Bytes BlockInfo(uint32_t sumBefore, uint32_t& wholeFileSum) const;
    Bytes Info11xx(uint32_t sumBefore, uint32_t& wholeFileSum) const;

    std::string Text(const std::vector<Line>& lines) const;

    const FirmwarePlan& plan_;
    ContentBytes content_;
};

// A nonzero plan.dataBytes wins; otherwise 128 for blocks, 132 for 11xx lines and 68 for line
// records.
int Builder::DataBytes() const {
    if (plan_.dataBytes != 0) {
        return plan_.dataBytes;
    }
    switch (plan_.format) {
        case FirmwareFormat::kBlock33x:
            return kDefaultBlockData;
        case FirmwareFormat::k11xx:
            return kDefault11xxContent;
        default:
            return kLineRecordBytes;
    }
}

// Returns the first problem found, or an empty string when the plan can be built.
std::string Builder::Check() const {
    if (plan_.dataRecords < 0 || plan_.recordsAfterInfo < 0) {
        return "record counts must not be negative";
    }
    if (!DefectFits(plan_.defect, plan_.format)) {
        return std::string("defect ") + FirmwareDefectName(plan_.defect) +
               " does not apply to this format";
    }
    if (IsRecordDefect(plan_.defect) &&
        (plan_.defectRecord < 0 || plan_.defectRecord >= plan_.dataRecords)) {
        return "defectRecord must name one of the data records";
    }
    if (plan_.productTag.size() > kLongestText || plan_.model.size() > kLongestText ||
        plan_.versionName.size() > kLongestText) {
        return "texts are limited to 127 characters";
    }
    int data = DataBytes();
    switch (plan_.format) {
        case FirmwareFormat::kLine:
            if (plan_.dataBytes != 0 && plan_.dataBytes != kLineRecordBytes) {
                return "line-format records are always 68 bytes";
            }
            // Three length bytes plus the texts must fit the 56 bytes from 7 to 62; three
            // 18-character texts need 57 and are refused.
            if (3 + plan_.productTag.size() + plan_.model.size() + plan_.versionName.size() >
                kLineSumAt - kLineTextsFrom) {
                return "the three texts do not fit bytes 7 to 62 of the information record";
            }
            break;
        case FirmwareFormat::kBlock33x:
            if (data < 0 || data > kLongestBlockData) {
                return "33x blocks hold 0 to 130 data bytes";
            }
            // Seven bytes besides the texts: the leading zero, two length bytes and four bytes for
            // the sum.
            if (7 + plan_.productTag.size() + plan_.model.size() > kLongestBlockData) {
                return "the texts do not fit a 130-byte information record";
            }
            break;
        case FirmwareFormat::k11xx:
            if (data < kShortest11xxContent || data > kLongest11xxContent) {
                return "11xx lines hold 5 to 2046 content bytes";
            }
            break;
    }
    return std::string();
}

Bytes Builder::LineRecord(int index) {
    Bytes r(kLineRecordBytes);
    r[0] = index == 0 ? 0x02 : 0x00;  // an address record first, then data
    // Addresses step by 64, so bytes 1-2 never read FF F1.
    PutBigEndian(r, 1, static_cast<uint32_t>(index) * 64, 2);
    // Bytes 3 to 66 come from the content sequence, so records draw from it in index order.
    for (int i = 3; i < kLineRecordBytes - 1; ++i) {
        r[i] = content_.Next();
    }
    // Set before the checksum, so the checksum stays correct and only the type is wrong.
    if (DefectOn(FirmwareDefect::kRecordType03, index)) {
        r[0] = 0x03;
    }
    // Makes the 8-bit sum of all 68 bytes equal FF; for example, a sum of 0x37 over bytes 0 to 66
    // gives a checksum of 0xC8.
    r[kLineRecordBytes - 1] = static_cast<uint8_t>(0xFF - Sum8(r, 0, kLineRecordBytes - 1));
    return r;
}

Bytes Builder::Block(int index) {
    // The long-block defect gives 131 data bytes under a matching length and a correct checksum.
    int n = DefectOn(FirmwareDefect::kLongBlock, index) ? kLongestBlockData + 1 : DataBytes();
    Bytes r;
    AppendBigEndian(r, static_cast<uint32_t>(n), 2);
    for (int i = 0; i < n; ++i) {
        r.push_back(content_.Next());
    }
    // The block's checksum covers the data only, not the two length bytes.
    r.push_back(Sum8(r, 2, r.size()));
    return r;
}

Bytes Builder::Line11xx(int index, int content) {
    Bytes r;
    r.push_back(k11xxDataTag);
    // The 3-byte offset is index times content: index 2 with 132 content bytes gives 264, written
    // 00 01 08.
    AppendBigEndian(r, static_cast<uint32_t>(index) * static_cast<uint32_t>(content), 3);
    // Keep the content sum within 16 bits, also for the longest lines.
    int room = 0xFFFF - static_cast<int>(Sum32(r, 0, r.size()));
    int rest = content - static_cast<int>(r.size());
    // Caps each random byte so the content sum stays within 0xFFFF. At index 0 with 2046 content
    // bytes, the header sums to 0x20 and room is 65503; 65503 / 2042 is 32, so bytes go up to 32
    // and the sum reaches at most 65376. With 132 bytes the quotient exceeds 255, so full bytes
    // are used.
    int top = rest > 0 && room / rest < 0xFF ? room / rest : 0xFF;
    for (int i = 0; i < rest; ++i) {
        r.push_back(content_.UpTo(top));
    }
    // The trailing 16-bit sum covers every content byte, the tag and offset included.
    AppendBigEndian(r, Sum32(r, 0, r.size()), 2);
    return r;
}

void Builder::ApplyByteDefects(int index, Bytes& bytes) {
    if (index != plan_.defectRecord) {
        return;
    }
    // The checksum is raised by one: the 11xx 16-bit sum wraps from FFFF to 0000, and the other
    // formats' last byte wraps from FF to 00.
    if (Defect(FirmwareDefect::kRecordChecksum)) {
        if (plan_.format == FirmwareFormat::k11xx) {
            size_t at = bytes.size() - 2;
            uint32_t sum = (static_cast<uint32_t>(bytes[at]) << 8 | bytes[at + 1]) + 1;
            PutBigEndian(bytes, at, sum & 0xFFFF, 2);
        } else {
            bytes.back() = static_cast<uint8_t>(bytes.back() + 1);
        }
    } else if (Defect(FirmwareDefect::kExtraByte)) {
        // A zero byte after the checksum. The line and block whole-file sums stop before it, while
        // the 11xx sum over digits takes it in.
        bytes.push_back(0x00);
    }
}

void Builder::ApplyDigitDefects(int index, Line& line) {
    if (index != plan_.defectRecord) {
        return;
    }
    if (Defect(FirmwareDefect::kMissingDigit)) {
        line.digits.pop_back();
    } else if (Defect(FirmwareDefect::kLongLine)) {
        line.digits += '0';
    } else if (Defect(FirmwareDefect::kShortLine)) {
        line.digits += '0';  // 12 digits of a 6-byte line, and one more
    }
}

Line Builder::DataLine(int index) {
    Line line;
    switch (plan_.format) {
        case FirmwareFormat::kLine:
            line.bytes = LineRecord(index);
            break;
        case FirmwareFormat::kBlock33x:
            line.bytes = Block(index);
            break;
        case FirmwareFormat::k11xx: {
            int content = DataBytes();
            if (DefectOn(FirmwareDefect::kLongLine, index)) {
                content = kLongest11xxContent;
            } else if (DefectOn(FirmwareDefect::kShortLine, index)) {
                content = 4;
            }
            line.bytes = Line11xx(index, content);
            break;
        }
    }
    // Byte defects go in before the conversion, so the digits carry them; digit defects change
    // only the digits and leave the bytes as built.
    ApplyByteDefects(index, line.bytes);
    line.digits = ToDigits(line.bytes);
    ApplyDigitDefects(index, line);
    return line;
}

// Sums per format: a line record's 68 bytes; a block's length, data and checksum; or the character
// codes of an 11xx line's digits, so "20" adds 0x32 and 0x30.
uint32_t Builder::SumBefore(const std::vector<Line>& lines) const {
    uint32_t sum = 0;
    for (const Line& line : lines) {
        switch (plan_.format) {
            case FirmwareFormat::kLine:
                sum += Sum32(line.bytes, 0, kLineRecordBytes);
                break;
            case FirmwareFormat::kBlock33x: {
                // Length, data and checksum; anything after is not summed.
                size_t n = static_cast<size_t>(line.bytes[0]) << 8 | line.bytes[1];
                sum += Sum32(line.bytes, 0, n + 3);
                break;
            }
            case FirmwareFormat::k11xx:
                for (char c : line.digits) {
                    sum += static_cast<uint8_t>(c);
                }
                break;
        }
    }
    return sum;
}

Bytes Builder::LineInfo(uint32_t sumBefore, uint32_t& wholeFileSum) const {
    Bytes r(kLineTextsFrom, 0);
    r[1] = 0xFF;
    r[2] = 0xF1;
    AppendMaskedText(r, plan_.productTag);
    AppendMaskedText(r, plan_.model);
    AppendMaskedText(r, plan_.versionName);
    r.resize(kLineRecordBytes, 0);
    if (Defect(FirmwareDefect::kInfoLengthBytes)) {
        r[kLineTextsFrom] = static_cast<uint8_t>(60 ^ 0x2B);  // 8 + 60 is past byte 62
    }
    // The whole-file sum covers the lines before this record plus its own bytes 0 to 62. The
    // returned value stays correct while the whole-file-sum defect writes one more.
    wholeFileSum = sumBefore + Sum32(r, 0, kLineSumAt);
    PutBigEndian(r, kLineSumAt, wholeFileSum + (Defect(FirmwareDefect::kWholeFileSum) ? 1 : 0), 4);
    // The checksum is made last so that it also covers the written sum.
    r[kLineRecordBytes - 1] = static_cast<uint8_t>(0xFF - Sum8(r, 0, kLineRecordBytes - 1));
    return r;
}

Bytes Builder::BlockInfo(uint32_t sumBefore, uint32_t& wholeFileSum) const {
    Bytes data;
    if (Defect(FirmwareDefect::kShortInfoRecord)) {
        data.assign(6, 0);
    } else {
        data.push_back(0x00);  // not interpreted
        AppendMaskedText(data, plan_.productTag);
        AppendMaskedText(data, plan_.model);
        AppendBigEndian(data, 0, 4);
        if (Defect(FirmwareDefect::kInfoLengthBytes)) {
            // From byte 6 to the end of the data: one past the texts' room.
            data[1] = static_cast<uint8_t>((data.size() - 5) ^ 0x2B);
        }
    }
    Bytes r = {0xFF, 0xF1};
    AppendBigEndian(r, static_cast<uint32_t>(data.size()), 2);
    r.insert(r.end(), data.begin(), data.end());
    size_t sumAt = r.size() - 4;
    // Covers the marker, the length and the data up to the four sum bytes.
    wholeFileSum = sumBefore + Sum32(r, 0, data.size() < 4 ? 4 : sumAt);
    // A six-byte short record gets no sum; its last four bytes stay zero.
    if (data.size() >= 7) {
        PutBigEndian(r, sumAt, wholeFileSum + (Defect(FirmwareDefect::kWholeFileSum) ? 1 : 0), 4);
    }
    // As in a data block, the checksum covers only the data bytes, here after the sum is written.
    r.push_back(Sum8(r, 4, r.size()));
    return r;
}

Bytes Builder::Info11xx(uint32_t sumBefore, uint32_t& wholeFileSum) const {
    // Unlike the other formats, the 11xx whole-file sum leaves out the information record itself.
    wholeFileSum = sumBefore;
    Bytes r = {0x99, 0x11, 0x00, 0x00};
    AppendBigEndian(r, sumBefore + (Defect(FirmwareDefect::kWholeFileSum) ? 1 : 0), 4);
    if (Defect(FirmwareDefect::kShortInfoRecord)) {
        r.resize(7);  // 18 digits with the line sum
    } else {
        std::string model = plan_.model;
        if (Defect(FirmwareDefect::kInfoTextTooLong)) {
            // This always pads, since Check keeps the model at 127 characters or fewer.
            model.resize(kLongestText + 1, 'X');
        }
        r.insert(r.end(), model.begin(), model.end());
    }
    AppendBigEndian(r, Sum32(r, 0, r.size()), 2);
    return r;
}

Bytes Builder::InfoRecord(uint32_t sumBefore, uint32_t& wholeFileSum) const {
    switch (plan_.format) {
        case FirmwareFormat::kLine:
            return LineInfo(sumBefore, wholeFileSum);
        case FirmwareFormat::kBlock33x:
            return BlockInfo(sumBefore, wholeFileSum);
        default:
            return Info11xx(sumBefore, wholeFileSum);
    }
}

std::string Builder::Text(const std::vector<Line>& lines) const {
    const char* end = plan_.lineEnd == LineEnd::kCrLf ? "\r\n"
                      : plan_.lineEnd == LineEnd::kLf ? "\n"
                                                      : "\r";
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string digits = lines[i].digits;
        if (plan_.lowerCase) {
            for (char& c : digits) {
                if (c >= 'A' && c <= 'F') {
                    c = static_cast<char>(c - 'A' + 'a');
                }
            }
        }
        // Line indices match data record indices here, since the information record comes after
        // every data record and defectRecord is below dataRecords for record defects.
        bool defectLine = static_cast<int>(i) == plan_.defectRecord;
        if (defectLine && Defect(FirmwareDefect::kSpaceInRecord)) {
            // A 136-digit line record gets its space after digit 68.
            digits.insert(digits.size() / 2, 1, ' ');
        }
        text += digits;
        if (i + 1 < lines.size() || !Defect(FirmwareDefect::kNoFinalLineEnd)) {
            text += end;
        }
        if (defectLine && Defect(FirmwareDefect::kBlankLine)) {
            text += end;
        }
    }
    return text;
}

void Builder::Build(WrittenFirmware& out) {
    std::vector<Line> lines;
    for (int i = 0; i < plan_.dataRecords; ++i) {
        // Data lines draw content in index order before anything else, so the content depends only
        // on the plan.
        lines.push_back(DataLine(i));
    }
    int infoAt = static_cast<int>(lines.size());
    if (!Defect(FirmwareDefect::kNoInfoRecord)) {
        Line info;
        info.bytes = InfoRecord(SumBefore(lines), out.wholeFileSum);
        info.digits = ToDigits(info.bytes);
        lines.push_back(info);
        // Counted records are the data records plus the information record; records after it are
        // not counted.
        out.countedRecords = infoAt + 1;
    } else {
        // Without an information record, the expected sum covers every data line.
        out.wholeFileSum = SumBefore(lines);
        infoAt = -1;
    }
    for (int i = 0; i < plan_.recordsAfterInfo; ++i) {
        // Indices continue after the data records, so addresses and 11xx offsets continue and
        // content keeps drawing from the same sequence.
        lines.push_back(DataLine(plan_.dataRecords + i));
    }

    out.text = Text(lines);
    if (plan_.format == FirmwareFormat::kLine) {
        // Line-format records go out in pairs, so an odd last line is not sent. For example, three
        // data lines, the information line and one line after it make five lines, and four are
        // sent.
        size_t paired = lines.size() - lines.size() % 2;
        for (size_t i = 0; i < paired; ++i) {
            // Each sent line-format record leaves out its first byte's two digits.
            out.sentRecords.push_back(lines[i].digits.substr(lines[i].digits.size() < 2 ? 0 : 2));
        }
    } else {
        // The other formats send only the lines before the information record, or every line when
        // there is none.
        size_t before = infoAt < 0 ? lines.size() : static_cast<size_t>(infoAt);
        for (size_t i = 0; i < before; ++i) {
            out.sentRecords.push_back(lines[i].digits);
        }
    }
}

struct DefectName {
    FirmwareDefect defect;
    const char* name;
};

const DefectName kDefectNames[] = {
    {FirmwareDefect::kNone, "none"},
    {FirmwareDefect::kRecordChecksum, "record-checksum"},
    {FirmwareDefect::kWholeFileSum, "whole-file-sum"},
    {FirmwareDefect::kNoInfoRecord, "no-info-record"},
    {FirmwareDefect::kInfoLengthBytes, "info-length-bytes"},
    {FirmwareDefect::kInfoTextTooLong, "info-text-too-long"},
    {FirmwareDefect::kShortInfoRecord, "short-info-record"},
    {FirmwareDefect::kLongBlock, "long-block"},
    {FirmwareDefect::kRecordType03, "record-type-03"},
    {FirmwareDefect::kExtraByte, "extra-byte"},
    {FirmwareDefect::kMissingDigit, "missing-digit"},
    {FirmwareDefect::kSpaceInRecord, "space-in-record"},
    {FirmwareDefect::kBlankLine, "blank-line"},
    {FirmwareDefect::kNoFinalLineEnd, "no-final-line-end"},
    {FirmwareDefect::kShortLine, "short-line"},
    {FirmwareDefect::kLongLine, "long-line"},
};

struct KindPlan {
    int kind;
    FirmwareFormat format;
    const char* model;
    const char* versionName;
};

// versionName is empty for the 33x and 11xx kinds.
const KindPlan kKindPlans[] = {
    {0, FirmwareFormat::kLine, "Kelo03", "KeloPro_V4.0.06"},
    {1, FirmwareFormat::kLine, "BXQ3313", "Zentrik_MC_V2.2.30"},
    {2, FirmwareFormat::kLine, "BXQ3311", "Zentrik_BM_V2.2.30"},
    {3, FirmwareFormat::kLine, "BXQ3312", "Zentrik_FD_V2.2.30"},
    {4, FirmwareFormat::kLine, "Kelo01", "Kelo01_V4.0.06"},
    {5, FirmwareFormat::kBlock33x, "Zentrik FS v3.0.12", ""},
    {6, FirmwareFormat::kBlock33x, "Zentrik FS BT 3.0.12", ""},
    {7, FirmwareFormat::k11xx, "BXQ1103", ""},
    {8, FirmwareFormat::k11xx, "BXQ1101", ""},
    {9, FirmwareFormat::kBlock33x, "Zentrik MS BT 1.0.05", ""},
};

}  // namespace

// A kind with no row returns the default plan unchanged.
FirmwarePlan PlanForKind(int kind) {
    FirmwarePlan plan;
    for (const KindPlan& k : kKindPlans) {
        if (k.kind == kind) {
            plan.format = k.format;
            plan.model = k.model;
            plan.versionName = k.versionName;
        }
    }
    return plan;
}

WrittenFirmware WriteFirmware(const FirmwarePlan& plan) {
    WrittenFirmware out;
    Builder builder(plan);
    // Build runs only on a plan with no problem; otherwise out holds just the error.
    out.error = builder.Check();
    if (out.error.empty()) {
        builder.Build(out);
    }
    return out;
}

bool SaveFirmware(const WrittenFirmware& written, const std::string& path) {
    // Binary mode writes the line ends exactly as the text holds them.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(written.text.data(), 1, written.text.size(), file) == written.text.size();
    // The file is closed even after a short write; the result is false on any failure.
    return std::fclose(file) == 0 && ok;
}

const char* FirmwareDefectName(FirmwareDefect defect) {
    for (const DefectName& d : kDefectNames) {
        if (d.defect == defect) {
            return d.name;
        }
    }
    return "unknown";
}

bool FirmwareDefectFromName(const std::string& name, FirmwareDefect& defect) {
    for (const DefectName& d : kDefectNames) {
        if (name == d.name) {
            defect = d.defect;
            return true;
        }
    }
    return false;
}

}  // namespace zentrik
