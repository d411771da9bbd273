// What every parser result must satisfy, whatever the input: checked by the
// fuzz targets after each run (a broken promise aborts the fuzzer).
#pragma once

#include <cstdlib>
#include <cstring>

#include "engine/firmware_file.h"

namespace zentrik {

inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

inline bool Terminated(const char (&text)[128]) {
    return std::memchr(text, '\0', sizeof text) != nullptr;
}

// result: the parser's result; lowest: its most negative documented result.
inline void CheckParse(int result, int lowest, const FirmwareFile& file, int family) {
    Require(result == 1 || (result < 0 && result >= lowest));
    Require(Terminated(file.fileProductTag) && Terminated(file.fileModelName) &&
            Terminated(file.fileVersionName));
    if (result == 1) {
        Require(file.fileFamily == family);
        Require(family == kFamilyNone || file.recordCount > 0);
        Require(file.storedSum == file.computedSum);
    }
}

}  // namespace zentrik
