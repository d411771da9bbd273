/*
 * Tests the text helpers that the engine uses on adapter replies and firmware files. SkipPrefix
 * and RemoveChar are checked on their edge cases. NextHexLine is checked on how it walks one line
 * at a time through raw bytes, skipping non-hex characters, keeping within the buffer and
 * returning where the next line starts. HexToBytes is checked on how it pairs digits and where it
 * stops writing.
 */
#include "engine/hex_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zentrik {
namespace {

// SkipPrefix returns a pointer into the text just past the characters it shares with the prefix,
// comparing at most n of them. An n of 0 or below skips nothing, and the check at the end shows
// the result points into the original text, not into a copy.
TEST(SkipPrefix, StepsOverTheEqualPart) {
    struct Case {
        const char* text;
        const char* prefix;
        int n;
        const char* rest;
    };
    const Case cases[] = {
        {"VTVERSx", "VTVERS", 255, "x"},
        {"VTXERS1", "VTVERS", 255, "XERS1"},  // differs at the third character
        {"VTVERS\rx", "VTVERS\r", 255, "x"},
        {"VTVERSKeloXX V4", "VTVERS\r", 255, "KeloXX V4"},  // echo without its CR
        {"ABCD", "ABCD", 2, "CD"},
        {"ABCD", "ABCD", 0, "ABCD"},
        {"ABCD", "ABCD", -3, "ABCD"},
        {"AB", "ABCD", 255, ""},
        {"ABCD", "", 255, "ABCD"},
        {"", "ABCD", 255, ""},
    };
    for (const Case& c : cases) {
        const char* rest = SkipPrefix(c.text, c.prefix, c.n);
        EXPECT_STREQ(rest, c.rest) << c.text << " / " << c.prefix << " / " << c.n;
        EXPECT_EQ(rest, c.text + (std::strlen(c.text) - std::strlen(c.rest)));
    }
}

// Works in place on a writable buffer, closing the gaps so that the terminator moves forward.
TEST(RemoveChar, RemovesEveryOccurrence) {
    struct Case {
        const char* text;
        char c;
        const char* result;
    };
    const Case cases[] = {
        {"2.2.29>", '.', "2229>"}, {"2.2.29>", '>', "2.2.29"}, {">>>", '>', ""}, {"", '>', ""},
        {"A B C", ' ', "ABC"},     {"ABC", 'x', "ABC"},
    };
    for (const Case& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        RemoveChar(text, c.c);
        EXPECT_STREQ(text, c.result) << c.text;
    }
}

struct HexLine {
    std::string digits;
    int next;
    int digitCount;
};

// The buffer is filled with 'z' and the count is set to -1, so that a missing terminator or an
// unset count shows up in the checks. The default capacity of 64 is the buffer's full size.
HexLine TakeLine(const std::string& data, int position, int capacity = 64) {
    char out[64];
    std::memset(out, 'z', sizeof out);
    int count = -1;
    int next = NextHexLine(reinterpret_cast<const uint8_t*>(data.data()),
                           static_cast<int>(data.size()), position, out, capacity, &count);
    return HexLine{out, next, count};
}

// Digits are upper-cased and other characters dropped. After a line, the line ends that follow,
// blank lines included, are skipped, so the next line starts at 9. A line end at the start gives
// an empty line. A start at or past the end takes nothing and returns that start.
TEST(NextHexLine, SplitsHexText) {
    struct Case {
        std::string data;
        int position;
        std::string digits;
        int next;
    };
    const std::string eleven = "3a 0f\r\n\r\nFF";
    const Case cases[] = {
        {eleven, 0, "3A0F", 9},
        {eleven, 9, "FF", 11},
        {eleven, 11, "", 11},
        {eleven, 40, "", 40},
        {":10 00-AG\n", 0, "1000A", 10},  // ':' '-' ' ' and 'G' are skipped
        {"\r\nAB", 0, "", 2},             // an empty line
        {"ab\ncd", 0, "AB", 3},
        {std::string("1\0002\n3", 5), 0, "12", 4},
        {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        HexLine line = TakeLine(c.data, c.position);
        EXPECT_EQ(line.digits, c.digits) << c.data << " @" << c.position;
        EXPECT_EQ(line.next, c.next) << c.data << " @" << c.position;
    }
}

// With a capacity of 5, four digits and the terminator are kept, but the count still reports all
// 10 digits and the next line starts past the whole line.
TEST(NextHexLine, KeepsWithinCapacityButCountsEveryDigit) {
    HexLine line = TakeLine("0123456789\n", 0, 5);
    EXPECT_EQ(line.digits, "0123");
    EXPECT_EQ(line.digitCount, 10);
    EXPECT_EQ(line.next, 11);
}

// Nothing is copied, yet the returned position still moves past the first line.
TEST(NextHexLine, NegativePositionTakesNothing) {
    HexLine line = TakeLine("AB\n", -4);
    EXPECT_EQ(line.digits, "");
    EXPECT_EQ(line.next, 3);
}

TEST(HexToBytes, PairsDigitsHighNibbleFirst) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"3A0F", std::string("\x3A\x0F", 2)},
        {"ff00", std::string("\xFF\x00", 2)},
        {"ABC", std::string("\xAB\xC0", 2)},  // odd length: last byte high nibble only
        {"G1", std::string("\x01", 1)},       // a non-hex digit counts as 0
        {"", std::string()},
    };
    for (const Case& c : cases) {
        // Filling with 0xEE shows any byte written past the expected output; an odd digit count
        // must add exactly one byte.
        uint8_t out[8];
        std::memset(out, 0xEE, sizeof out);
        HexToBytes(c.text, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.bytes.size()), c.bytes) << c.text;
        EXPECT_EQ(out[c.bytes.size()], 0xEE) << c.text;
    }
}

}  // namespace
}  // namespace zentrik
