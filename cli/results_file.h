// --results: one CSV line per unit, appended to a file that is never
// rewritten, so a shift's record survives restarts of the tool. A new or
// empty file gets the header line first:
//   time,link,unit,version_before,version_after,outcome,detail
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace zentrik::cli {

struct UnitRecord {
    std::string link;
    int unit = 0;  // 1 for the first unit on the link in this run
    std::string versionBefore;
    std::string versionAfter;
    std::string outcome;  // "finished", "failed", "stopped", "not opened"
    std::string detail;   // the last failure text or the verification
};

class ResultsFile {
  public:
    // Null with a one-line reason when path cannot be opened for appending.
    static std::unique_ptr<ResultsFile> Open(const std::string& path, std::string& error);
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Writes the record's line, stamped with the local time, as one write,
    // flushed. Safe from any thread. False when the write failed.
    bool Add(const UnitRecord& record);

  private:
    explicit ResultsFile(std::FILE* file) : file_(file) {}

    std::mutex mutex_;
    std::FILE* file_;
};

// One CSV field: bytes a terminal or spreadsheet would act on as \xNN, an
// apostrophe before a first =, +, - or @ (a spreadsheet would run the cell
// as a formula), and quoted when it holds a comma, a quote or begins or ends
// with a blank.
std::string CsvField(const std::string& text);

}  // namespace zentrik::cli
