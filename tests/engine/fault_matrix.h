// Every fault the simulated adapter can show, at every stage of an update of
// every family, and what a sound job must do about it: never report the
// finished text unless the adapter holds the whole file, end within the
// stage's time-outs, close with texts and an outcome that fit, and keep its
// progress in order. Shared by the test (a subset) and bench/ (all of it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/job_outcome.h"
#include "sim/adapter_config.h"

namespace zentrik::testing {

enum class MatrixFamily { Line, OlderLine, Block33x, Line11xx };
enum class MatrixStage {
    Identification,
    VersionGate,
    EnterDownload,
    BaudSwitch,
    FirstRecord,
    MiddleRecord,
    LastRecord,
    Finish,
    RestartWait,
};
enum class MatrixFault {
    Silence,       // every matching command unanswered
    Garbage,       // every matching command answered with noise
    DroppedReply,  // one reply missing
    LateReply,     // one reply later than its limit
    RepPackStorm,
    RepBlockStorm,
    Err02,
    LinkLost,
};
enum class MatrixLink { InProcess, Pty, Tcp };

struct MatrixCell {
    MatrixFamily family;
    int kind;
    sim::StartState state;
    MatrixStage stage;
    MatrixFault fault;
    MatrixLink link = MatrixLink::InProcess;
};

struct CellResult {
    bool applicable = true;  // false: the stage does not exist for this adapter
    std::string faultText;   // as the simulated adapter was told it
    bool faultHit = false;
    UpdateOutcome outcome = UpdateOutcome::kFailed;
    bool finishedText = false;
    bool holdsFile = false;
    bool falseSuccess = false;
    int msAfterFault = 0;  // from the first hit to the job's end
    int budgetMs = 0;
    std::vector<std::string> problems;  // empty: the cell passed
    std::vector<std::string> texts;
};

const char* StageName(MatrixStage stage);
const char* FaultName(MatrixFault fault);
std::string CellName(const MatrixCell& cell);

// Every family, kind and start state x every stage x every fault, in-process.
std::vector<MatrixCell> WholeMatrix();
// One adapter per family (the 2 Mbps switch included), every stage and fault.
std::vector<MatrixCell> RepresentativeMatrix();

CellResult RunCell(const MatrixCell& cell);

// Runs cells on `threads` workers side by side (they mostly wait on
// time-outs); results in the order of cells. onDone is called as each ends,
// from the worker, under a lock.
std::vector<CellResult> RunCells(
    const std::vector<MatrixCell>& cells, int threads,
    const std::function<void(const MatrixCell&, const CellResult&)>& onDone = {});

}  // namespace zentrik::testing
