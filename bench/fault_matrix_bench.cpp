// Runs every fault at every stage of an update of every adapter family and
// prints: cells run, false successes, hangs (jobs that outlived their
// stage's time-outs), and the slowest end after a fault against its budget.
//
//   zentrik-fault-matrix [--threads N] [--verbose]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/fault_matrix.h"

using namespace zentrik::testing;

// Exits 0 only when no applicable cell shows a false success, a hang or any problem, and exits 2
// on a bad argument.
int main(int argc, char** argv) {
    int threads = 64;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            // atoi reports no error: a non-number becomes 0 and goes to RunCells unchanged.
            threads = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else {
            std::fprintf(stderr, "usage: %s [--threads N] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    const std::vector<MatrixCell> cells = WholeMatrix();
    int done = 0;
    std::vector<CellResult> results =
        RunCells(cells, threads, [&](const MatrixCell& cell, const CellResult& result) {
            ++done;
            if (verbose && result.applicable) {
                std::printf("%-60s %6d/%6d ms %s\n", CellName(cell).c_str(), result.msAfterFault,
                            result.budgetMs, result.problems.empty() ? "ok" : "PROBLEM");
            }
            if (done % 100 == 0) {
                std::fprintf(stderr, "%d of %zu cells\n", done, cells.size());
            }
        });
    int run = 0, notApplicable = 0, falseSuccesses = 0, hangs = 0, failedCells = 0;
    double worstRatio = 0;
    int slowestMs = 0, slowestBudget = 0;
    std::string slowestCell;
    // results is read at the same index as cells, so RunCells must return one result per cell, in
    // cell order.
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellResult& result = results[i];
        // A cell whose stage does not exist is counted apart and left out of every figure below.
        if (!result.applicable) {
            ++notApplicable;
            continue;
        }
        ++run;
        falseSuccesses += result.falseSuccess ? 1 : 0;
        // A hang counts only when the fault was actually hit, since a cell that never reached its
        // fault has no time after it to judge.
        hangs += result.faultHit && result.msAfterFault > result.budgetMs ? 1 : 0;
        if (!result.problems.empty()) {
            ++failedCells;
            std::printf("PROBLEM %s [%s]:", CellName(cells[i]).c_str(), result.faultText.c_str());
            for (const std::string& problem : result.problems) {
                std::printf(" %s;", problem.c_str());
            }
            std::printf("\n");
        }
        // A zero budget is skipped so the ratio never divides by zero. For example, 1500 ms after
        // the fault against a 2000 ms budget gives 0.75, printed as 75%.
        if (result.faultHit && result.budgetMs > 0) {
            const double ratio = static_cast<double>(result.msAfterFault) / result.budgetMs;
            if (ratio > worstRatio) {
                worstRatio = ratio;
            }
            // The slowest cell is chosen by absolute milliseconds, so it need not be the cell with
            // the highest share of its budget.
            if (result.msAfterFault > slowestMs) {
                slowestMs = result.msAfterFault;
                slowestBudget = result.budgetMs;
                slowestCell = CellName(cells[i]) + " [" + result.faultText + "]";
            }
        }
    }
    std::printf("cells run:          %d (%d more do not apply: the stage does not exist)\n", run,
                notApplicable);
    std::printf("false successes:    %d\n", falseSuccesses);
    std::printf("hangs:              %d\n", hangs);
    std::printf("cells with a fault: %d\n", failedCells);
    std::printf("slowest end after the fault: %d ms of a %d ms budget (%s)\n", slowestMs,
                slowestBudget, slowestCell.c_str());
    std::printf("highest share of its budget: %.0f%%\n", worstRatio * 100);
    return falseSuccesses == 0 && hangs == 0 && failedCells == 0 ? 0 : 1;
}
