// zentrik-fw.exe under Wine against the native simulated adapter, which
// drops the link (with-adapter-sim's ZENTRIK_SIM_LINK: TCP or a pty-backed
// COM port) at a middle record of a download of its model
// (ZENTRIK_SIM_MODEL): the job ends at once with its failure texts. The
// moment of the loss is when the dropped record shows in the adapter's
// command log (ZENTRIK_SIM_LOG).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "lost_link_case.h"
#include "sim/firmware_writer.h"
#include "support/environment_variable.h"
#include "support/temp_folder.h"

namespace zentrik::testing {
namespace {

using Clock = std::chrono::steady_clock;

int CountRecords(const std::string& log, const char* command) {
    int count = 0;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        count += line.compare(0, std::strlen(command), command) == 0 ? 1 : 0;
    }
    return count;
}

TEST(LostLinkTest, JobEndsAtOnceWithItsFailureTexts) {
    const std::string link = EnvironmentVariable("ZENTRIK_SIM_LINK");
    const std::string model = EnvironmentVariable("ZENTRIK_SIM_MODEL");
    const std::string log = EnvironmentVariable("ZENTRIK_SIM_LOG");
    ASSERT_FALSE(link.empty() || log.empty()) << "run through with-adapter-sim";
    const LostLinkFamily* family = nullptr;
    for (const LostLinkFamily& f : kLostLinkFamilies) {
        family = model == f.model ? &f : family;
    }
    ASSERT_NE(family, nullptr) << "ZENTRIK_SIM_MODEL names no model here: \"" << model << "\"";

    TempFolder folder;
    FirmwarePlan plan = PlanForKind(family->kind);
    plan.dataRecords = kLostLinkRecords;
    const std::string file = folder.Write("firmware.hex", WriteFirmware(plan).text);

    // Watches the adapter's log for the dropped record while the job runs.
    std::atomic<bool> done{false};
    std::atomic<bool> lost{false};
    Clock::time_point lostAt;
    std::thread watcher([&] {
        // One more look after the job has ended: it may end within a step.
        for (bool last = false; !last; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
            last = done;
            if (CountRecords(TempFolder::Read(log), family->recordCommand) >= kLostLinkAt) {
                lostAt = Clock::now();
                lost = true;
                return;
            }
        }
    });
    const ChildResult result =
        RunChild(ProgramPath("zentrik-fw"), {"update", "--json", "--link", link, file});
    const Clock::time_point endedAt = Clock::now();
    done = true;
    watcher.join();

    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const std::string lastLine =
        result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1);
    EXPECT_EQ(lastLine.find("{\"type\":\"text\",\"text\":\"**Failed** "), 0u) << result.out;
    ASSERT_TRUE(lost) << "the adapter never got record " << kLostLinkAt;
    const auto endedAfter =
        lostAt < endedAt
            ? std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - lostAt).count()
            : 0;
    EXPECT_LT(endedAfter, kLostLinkBoundMs);
    std::printf("the job ended %d ms after the link was lost\n", static_cast<int>(endedAfter));
}

}  // namespace
}  // namespace zentrik::testing
