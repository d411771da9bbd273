// Faults at every stage of an update: no failure ends in the finished text
// unless the adapter holds the whole file, and every job ends in time with
// texts and progress that fit. One adapter per family here; bench/ runs the
// whole matrix.
#include "fault_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update_fixture.h"

namespace zentrik::testing {
namespace {

// Cells wait on reply limits, not on the processor: many run side by side.
constexpr int kSideBySide = 48;

void ExpectSound(const std::vector<MatrixCell>& cells) {
    const std::vector<CellResult> results = RunCells(cells, kSideBySide);
    int run = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellResult& result = results[i];
        if (!result.applicable) {
            continue;
        }
        ++run;
        std::string problems;
        for (const std::string& problem : result.problems) {
            problems += problem + "; ";
        }
        EXPECT_TRUE(result.problems.empty()) << CellName(cells[i]) << " [" << result.faultText
                                             << "]: " << problems << "\n  " << Joined(result.texts);
    }
    EXPECT_GT(run, 0);
}

TEST(FaultMatrix, EveryStageAndFaultOfOneAdapterPerFamily) {
    ExpectSound(RepresentativeMatrix());
}

TEST(FaultMatrix, RealLinksSample) {
    std::vector<MatrixCell> cells;
    for (MatrixLink link : {MatrixLink::Pty, MatrixLink::Tcp}) {
        for (MatrixFault fault : {MatrixFault::Silence, MatrixFault::Garbage,
                                  MatrixFault::LateReply, MatrixFault::LinkLost}) {
            cells.push_back({MatrixFamily::Line, 3, sim::StartState::Application,
                             MatrixStage::MiddleRecord, fault, link});
            cells.push_back({MatrixFamily::Block33x, 5, sim::StartState::Application,
                             MatrixStage::BaudSwitch, fault, link});
            cells.push_back({MatrixFamily::Line11xx, 8, sim::StartState::BootLoader,
                             MatrixStage::LastRecord, fault, link});
        }
    }
    ExpectSound(cells);
}

}  // namespace
}  // namespace zentrik::testing
