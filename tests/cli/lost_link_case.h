// What the lost-link tests agree on, natively and under Wine: an update of
// one file per family whose link the simulated adapter drops at a middle
// record (tests/cli/CMakeLists.txt starts the Windows test's adapter so),
// and how soon the job must then end.
#pragma once

#include "engine/device_table.h"

namespace zentrik::testing {

constexpr int kLostLinkRecords = 40;
constexpr int kLostLinkAt = 20;
// Far above what ending at once takes (milliseconds), and below the
// shortest reply time-out of any family (2 s): a job that waited for the
// lost adapter even once would take longer. The target itself (1 s) is
// measured by bench/run.sh.
constexpr int kLostLinkBoundMs = 1900;

struct LostLinkFamily {
    const char* model;
    int kind;
    const char* recordCommand;  // carries each record; the fault's prefix
    const char* adapterOption;  // what the adapter needs for a quick update, or nullptr
    const char* adapterValue;
};

inline constexpr LostLinkFamily kLostLinkFamilies[] = {
    {"Kelo03", kKindKelo03, "VTBL", nullptr, nullptr},
    {"BXQ3322", kKindBxq3322, "VTDLDT", "--restart-ms", "50"},
    {"BXQ1103", kKindBxq1103, "VTDL", "--lines", "40"},
};

}  // namespace zentrik::testing
