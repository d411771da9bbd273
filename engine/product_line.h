// What sets one product line's programs apart, as data. The engine runs the
// same jobs for every line and reads these where the lines differ. A line's
// values are fixed: the older line's programs are built with its line
// (legacy/), and nothing a user sets changes them.
#pragma once

#include "engine/device_kind.h"

namespace zentrik {

// How the version adjustment after a line download picks the ELM327 version
// that the adapter's banner is to show. n is the version read, digits
// without '.'.
struct ElmAdjustRule {
    const char* query;   // asked for the adapter's version
    char letter;         // the version follows the first of these in the reply
    int versionChars;    // at most this many characters after the letter are the version;
    bool longerRefused;  // a longer text: true sends nothing, false reads only the first ones
    int onlyVersion;     // n == onlyVersion gives onlyText; -1: no such case
    const char* onlyText;
    int keepFrom;              // n >= keepFrom keeps the text read; -1: never kept
    const char* otherText;     // every other n
    const char* command;       // followed by the version text and "\r"
    const char* confirmation;  // the reply must contain this
};

struct AdjustRow {
    DeviceKind kind;  // kKindNone ends a table
    const ElmAdjustRule* rule;
};

enum class ElmAdjustment {
    // Inside the line download, when the application firmware answered at
    // the start, with the kind identified then.
    kAfterIdentifiedDownload,
    // After "File download finished!\r\n" of every update, with the kind of
    // the last adapter this engine identified (0 before any).
    kAfterEveryFinishedJob,
};

struct ProductLine {
    // Firmware files.
    const char* const* modelCodes;  // index = DeviceKind, ended by ""
    bool triesEveryFormat;          // 33x block, line and 11xx; otherwise the line format only
    bool anyLineEnd;                // line records end in CR LF, CR or LF; otherwise CR LF only
    // Whether the parsers count the records and read the line format's
    // version. If not, every line feed of the file counts as a record (known
    // before the first command is sent), and the version is read once the
    // file's kind is accepted.
    bool parsersCountRecords;
    // The kinds a line file may name, ended by kKindNone; null: every kind of
    // modelCodes. Another kind is refused as an invalid file.
    const DeviceKind* lineFileKinds;

    // ELM-type adapters and the line download.
    bool acceptsDashedMc;      // "Zentrik-MC" names kind 1
    int elmVersionLimit;       // newest ELM327 version (digits without '.') a banner may show
    DeviceKind strictElmKind;  // a kind held to strictElmLimit instead; kKindNone: none
    int strictElmLimit;
    int elmCheckAttempts;    // the banner is read up to this often before it is refused
    int emptyRecordLimitMs;  // reply limit and write time-out of the closing empty record
    bool versionReadouts;    // "device version:" before and after a line download
    ElmAdjustment adjustment;
    const AdjustRow* adjustRows;  // how the version is adjusted, per adapter kind

    bool readJob;  // the Read job exists
};

const ProductLine& MainProductLine();

// Index of text in the line's modelCodes (exact, case-sensitive), or kKindNone.
DeviceKind FindModelCode(const ProductLine& product, const char* text);

// Whether a line file for this kind may be sent on this line.
bool AcceptsLineFileKind(const ProductLine& product, DeviceKind kind);

// The newest ELM327 version an adapter of this kind may report on this line.
int ElmVersionLimit(const ProductLine& product, DeviceKind kind);

// How the version of an adapter of this kind is adjusted; null: it is not.
const ElmAdjustRule* FindAdjustRule(const ProductLine& product, DeviceKind kind);

}  // namespace zentrik
