/*
 * Implements the inspect command: it checks and reads a firmware file, then tries the main product
 * line's format parsers in kFormatParsers order until one accepts. It prints what each attempt
 * found, as aligned text or as one JSON object. RunInspect fills a Findings record, and PrintHuman
 * and PrintJson only read it, both deriving kind and version through FactsOfParsedFile. The exit
 * code follows from whether any parser accepted the file.
 */
#include "cli/inspect.h"

#include <cinttypes>
#include <cstring>
#include <memory>

#include "cli/exit_codes.h"
#include "cli/file_check.h"
#include "cli/json_text.h"
#include "cli/shown_text.h"
#include "comm/runtime.h"
#include "engine/device_table.h"
#include "engine/downloads.h"
#include "engine/firmware_buffer.h"
#include "engine/firmware_facts.h"
#include "engine/firmware_file.h"
#include "engine/firmware_parsers.h"

namespace zentrik::cli {
namespace {

// One parser's result code (RunInspect treats a negative one as a refusal) and the file fields it
// filled in. These are kept for refused formats too, so their sums can be shown.
struct Attempt {
    int result = 0;
    FirmwareFile file;
};

// Only the first attempts entries of tried are filled. When accepted is not -1 it is the last of
// them, because the loop stops at the first acceptance.
struct Findings {
    std::string path;
    int size = 0;
    bool tooShort = false;
    int attempts = 0;  // formats tried, in kFormats order
    Attempt tried[kFormatParserCount];
    int accepted = -1;  // index into kFormats
    // Line format: the records the download walks; an odd count after the
    // information record leaves a data record unsent.
    int downloadRecords = 0;
    // True only for an accepted line-format file whose walked record count is odd and larger than
    // the parsed recordCount. Example: 7 walked with recordCount 6 warns, while 7 walked with
    // recordCount 7 or 6 walked does not.
    bool UnsentDataRecord() const {
        return accepted >= 0 && tried[accepted].file.fileFamily == kFamilyLine &&
               downloadRecords % 2 != 0 && downloadRecords > tried[accepted].file.recordCount;
    }
};

// The warning for a data record the download never sends, without a line end.
std::string UnsentRecordWarning(const Findings& f) {
    // No line end, so the text printer can put it after "warning:" and the JSON printer can escape
    // it into the warnings array.
    return "the download sends records in pairs; of the " + std::to_string(f.downloadRecords) +
           " records in the file, the last one (after the information record) is never sent";
}

// Texts from a file are shown by the one rule for outside text.
void WriteShownText(std::FILE* out, const char* text) {
    std::fputs(ShownText(text).c_str(), out);
}

void WriteTextLine(std::FILE* out, const char* label, const char* text) {
    // The label is padded to 17 columns plus a space, so every value starts in the same column as
    // on the "%-17s " lines.
    std::fprintf(out, "%-17s ", label);
    WriteShownText(out, text);
    std::fputc('\n', out);
}

// Spaces after "name:" up to the value column.
int LabelPad(const char* name) {
    // The name plus its colon. Example: a 10-character name uses 11 columns and gets 6 spaces, so
    // with "%s:%*s " the value lands where the "%-17s " lines put theirs. Names of 16 characters
    // or more get no padding.
    const int used = static_cast<int>(std::strlen(name)) + 1;
    return used < 17 ? 17 - used : 0;
}

bool SumDiffers(const FirmwareFile& file) {
    return file.storedSum != file.computedSum;
}

void PrintHuman(const Findings& f, std::FILE* out) {
    WriteTextLine(out, "file:", f.path.c_str());
    std::fprintf(out, "%-17s %d bytes\n", "size:", f.size);
    if (f.tooShort) {
        // A too-short file ran no parser, so there are no attempts or fields to show.
        std::fprintf(out, "%-17s refused: shorter than %d bytes, too short for any format\n",
                     "verdict:", kMinimumFirmwareSize);
        return;
    }
    // Each tried format gets a line. A refused one shows its result code and the parser's
    // description of it, plus both whole-file sums when they differ.
    for (int i = 0; i < f.attempts; ++i) {
        const Attempt& a = f.tried[i];
        if (i == f.accepted) {
            std::fprintf(out, "%s:%*s accepted\n", kFormatParsers[i].name,
                         LabelPad(kFormatParsers[i].name), "");
            continue;
        }
        std::fprintf(out, "%s:%*s not this format (%d): %s\n", kFormatParsers[i].name,
                     LabelPad(kFormatParsers[i].name), "", a.result,
                     kFormatParsers[i].describe(a.result));
        if (SumDiffers(a.file)) {
            std::fprintf(out,
                         "%-17s whole-file sum: stored 0x%08" PRIX32 ", computed 0x%08" PRIX32
                         ", does not hold\n",
                         "", a.file.storedSum, a.file.computedSum);
        }
    }
    if (f.accepted < 0) {
        std::fprintf(out, "%-17s refused: no format accepts it\n", "verdict:");
        return;
    }
    const FirmwareFile& file = f.tried[f.accepted].file;
    // The facts come from the already parsed file; the file is not read again.
    const FirmwareFacts facts = FactsOfParsedFile(file, file.fileFamily, MainProductLine());
    std::fprintf(out, "%-17s accepted by the %s\n", "verdict:", kFormatParsers[f.accepted].name);
    std::fprintf(out, "%-17s %d (%s)\n", "family:", static_cast<int>(file.fileFamily),
                 FamilyName(file.fileFamily));
    // The product tag is shown for every family except 11xx.
    if (file.fileFamily != kFamily11xx) {
        WriteTextLine(out, "product tag:", file.fileProductTag);
    }
    std::fprintf(out, "%-17s ", "model:");
    WriteShownText(out, file.fileModelName);
    if (facts.kind != kKindNone) {
        std::fprintf(out, " (kind %d)", static_cast<int>(facts.kind));
    } else if (file.fileFamily == kFamilyLine) {
        std::fputs(" (not a known model code)", out);
    }
    std::fputc('\n', out);
    // Line files carry their version in their own fields. Other families show a version only when
    // FactsOfParsedFile found one in the model text.
    if (file.fileFamily == kFamilyLine) {
        WriteTextLine(out, "version name:", file.fileVersionName);
        std::fprintf(out, "%-17s %d\n", "version:", file.fileVersion);
    } else if (facts.hasVersion) {
        std::fprintf(out, "%-17s %d (named in the model text)\n", "version:", facts.version);
    }
    std::fprintf(out, "%-17s %d\n", "records:", file.recordCount);
    std::fprintf(out, "%-17s stored 0x%08" PRIX32 ", computed 0x%08" PRIX32 ", %s\n",
                 "whole-file sum:", file.storedSum, file.computedSum,
                 SumDiffers(file) ? "does not hold" : "holds");
    if (f.UnsentDataRecord()) {
        std::fprintf(out, "%-17s %s\n", "warning:", UnsentRecordWarning(f).c_str());
    }
}

void WriteJsonField(std::FILE* out, const char* key, const char* text) {
    std::fprintf(out, ",\"%s\":", key);
    WriteJsonString(out, text);
}

void PrintJson(const Findings& f, std::FILE* out) {
    std::fputs("{\"file\":", out);
    WriteJsonString(out, f.path.c_str());
    // "accepted" is always written, so a reader can tell a refusal without looking for "format".
    std::fprintf(out, ",\"size\":%d,\"accepted\":%s", f.size, f.accepted >= 0 ? "true" : "false");
    if (f.tooShort) {
        std::fprintf(out, ",\"reason\":\"shorter than %d bytes\"", kMinimumFirmwareSize);
    }
    if (f.accepted >= 0) {
        const FirmwareFile& file = f.tried[f.accepted].file;
        std::fprintf(out, ",\"format\":\"%s\",\"family\":%d", kFormatParsers[f.accepted].key,
                     static_cast<int>(file.fileFamily));
        if (file.fileFamily != kFamily11xx) {
            WriteJsonField(out, "productTag", file.fileProductTag);
        }
        WriteJsonField(out, "model", file.fileModelName);
        const FirmwareFacts facts = FactsOfParsedFile(file, file.fileFamily, MainProductLine());
        if (facts.kind != kKindNone) {
            std::fprintf(out, ",\"kind\":%d", static_cast<int>(facts.kind));
        }
        if (file.fileFamily == kFamilyLine) {
            WriteJsonField(out, "versionName", file.fileVersionName);
            std::fprintf(out, ",\"version\":%d", file.fileVersion);
        } else if (facts.hasVersion) {
            std::fprintf(out, ",\"version\":%d", facts.version);
        }
        std::fprintf(out,
                     ",\"records\":%d,\"storedSum\":%" PRIu32 ",\"computedSum\":%" PRIu32
                     ",\"sumHolds\":%s",
                     file.recordCount, file.storedSum, file.computedSum,
                     SumDiffers(file) ? "false" : "true");
        if (f.UnsentDataRecord()) {
            std::fputs(",\"warnings\":[", out);
            WriteJsonString(out, UnsentRecordWarning(f).c_str());
            std::fputc(']', out);
        }
    }
    // The refusals array is always present, possibly empty. The accepted index is skipped, and
    // first decides whether a comma goes before each entry.
    std::fputs(",\"refusals\":[", out);
    bool first = true;
    for (int i = 0; i < f.attempts; ++i) {
        if (i == f.accepted) {
            continue;
        }
        std::fprintf(out, "%s{\"format\":\"%s\",\"result\":%d,\"reason\":", first ? "" : ",",
                     kFormatParsers[i].key, f.tried[i].result);
        WriteJsonString(out, kFormatParsers[i].describe(f.tried[i].result));
        if (SumDiffers(f.tried[i].file)) {
            std::fprintf(out, ",\"storedSum\":%" PRIu32 ",\"computedSum\":%" PRIu32,
                         f.tried[i].file.storedSum, f.tried[i].file.computedSum);
        }
        std::fputc('}', out);
        first = false;
    }
    // Closes the array and the object and ends the line, so the report is one JSON line.
    std::fputs("]}\n", out);
}

}  // namespace

int RunInspect(const char* program, const std::string& path, bool json, std::FILE* out,
               std::FILE* err) {
    // Checked before reading, so a missing or unreadable file gets a one-line reason and the usage
    // code instead of a report.
    const std::string problem = CheckInputFile(path);
    if (!problem.empty()) {
        std::fprintf(err, "%s: %s\n", program, problem.c_str());
        return kExitUsage;
    }
    uint8_t* data = nullptr;
    const int size = ReadWholeFile(path.c_str(), data);
    // owned takes data, so it is deleted[] on every return below, including the failed-read one.
    std::unique_ptr<uint8_t[]> owned(data);
    if (size < 0) {
        std::fprintf(err, "%s: cannot read FILE %s\n", program, path.c_str());
        return kExitUsage;
    }

    // Findings holds an Attempt with a FirmwareFile for every parser, and it is allocated on the
    // heap.
    auto findings = std::make_unique<Findings>();
    findings->path = path;
    findings->size = size;
    findings->tooShort = size < kMinimumFirmwareSize;
    if (!findings->tooShort) {
        // The main line tries every format, in the update job's order.
        for (int i = 0; i < kFormatParserCount && findings->accepted < 0; ++i) {
            Attempt& attempt = findings->tried[i];
            attempt.result = kFormatParsers[i].parse(data, size, attempt.file, MainProductLine());
            ++findings->attempts;
            if (attempt.result >= 0) {
                findings->accepted = i;
            }
        }
        if (findings->accepted >= 0 &&
            findings->tried[findings->accepted].file.fileFamily == kFamilyLine) {
            // The record walk runs only for an accepted line-format file. Otherwise
            // downloadRecords stays 0, which keeps UnsentDataRecord false.
            findings->downloadRecords = LineDownloadRecords(data, size);
        }
    }
    if (json) {
        PrintJson(*findings, out);
    } else {
        PrintHuman(*findings, out);
    }
    // Flushed so the whole report is out before the exit code is returned.
    std::fflush(out);
    // A too-short file also gives 1, since accepted stays -1.
    return findings->accepted >= 0 ? kExitSuccess : kExitJobFailed;
}

}  // namespace zentrik::cli
