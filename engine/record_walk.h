// The download records of a firmware file, one per line, as the 33x and
// 11xx downloads send them: from the start of the file up to its
// information record or its end.
#pragma once

#include "engine/job.h"

namespace zentrik {

class RecordWalk {
  public:
    // infoHead: how the information record's digits begin ("FFF1", "9911").
    RecordWalk(const Job& job, const char* infoHead) : job_(job), infoHead_(infoHead) {}

    // The next record: its hex digits in digits (at most capacity - 1 kept,
    // NUL-ended) and in digitCount how many it has. False at the
    // information record or the end of the file.
    bool Next(char* digits, int capacity, int& digitCount);

  private:
    const Job& job_;
    const char* infoHead_;
    int position_ = 0;
};

}  // namespace zentrik
