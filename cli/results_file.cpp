/*
 * Appends one CSV line per unit to the results file. Open opens the file in append mode and writes
 * the header when the file is empty. Add builds the line under the mutex, stamps it with the local
 * time and passes every text field through CsvField; it then writes and flushes the line. CsvField
 * prefixes formula-like starts, shows control and non-ASCII bytes as \xNN, doubles quotes, and
 * quotes the field when needed.
 */
#include "cli/results_file.h"

#include <ctime>

#include "cli/shown_text.h"

namespace zentrik::cli {
namespace {

const char kHeader[] = "time,link,unit,version_before,version_after,outcome,detail\n";

std::string LocalTime() {
    const std::time_t now = std::time(nullptr);
    // localtime's buffer is shared; the caller holds the file's lock.
    const std::tm* local = std::localtime(&now);
    char text[32] = "";
    if (local != nullptr) {
        // If localtime fails, the time field stays empty.
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    }
    return text;
}

}  // namespace

std::unique_ptr<ResultsFile> ResultsFile::Open(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        error = "cannot open --results file " + path + " for appending";
        return nullptr;
    }
    // In append mode the starting position is not guaranteed to be the end, so the seek makes
    // ftell report the file's size; a size of 0 means the file is new or empty.
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0) {
        std::fputs(kHeader, file);
        std::fflush(file);
    }
    return std::unique_ptr<ResultsFile>(new ResultsFile(file));
}

ResultsFile::~ResultsFile() {
    std::fclose(file_);
}

bool ResultsFile::Add(const UnitRecord& record) {
    // One lock covers both the shared localtime buffer and the write, so lines from several
    // threads never interleave.
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string line = CsvField(LocalTime()) + "," + CsvField(record.link) + "," +
                             std::to_string(record.unit) + "," + CsvField(record.versionBefore) +
                             "," + CsvField(record.versionAfter) + "," + CsvField(record.outcome) +
                             "," + CsvField(record.detail) + "\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
    // The flush is attempted even after a short write, and both must succeed.
    return std::fflush(file_) == 0 && written;
}

std::string CsvField(const std::string& text) {
    std::string field;
    // A spreadsheet runs a cell that begins like this as a formula; an
    // adapter's reply must never do that.
    const char first = text.empty() ? '\0' : text.front();
    // Example: "=SUM(A1)" becomes "'=SUM(A1)".
    if (first == '=' || first == '+' || first == '-' || first == '@') {
        field += '\'';
    }
    // A leading or trailing blank forces quotes, so readers that trim fields keep the blank.
    bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // The \xNN form contains no comma or quote, so these bytes never force quoting.
        if (c < 0x20 || c >= 0x7F) {
            AppendShownByte(field, c);
            continue;
        }
        // Doubles the quote: a"b becomes "a""b" once the whole field is quoted.
        if (c == '"') {
            field += '"';
        }
        quote = quote || c == '"' || c == ',';
        field += ch;
    }
    return quote ? "\"" + field + "\"" : field;
}

}  // namespace zentrik::cli
