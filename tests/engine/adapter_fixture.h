// A job on a scripted adapter whose echo is on, with every reported text kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/job.h"
#include "support/recording_reporter.h"
#include "support/scripted_port.h"

namespace zentrik {

class AdapterTest : public ::testing::Test {
  protected:
    AdapterTest() { port.SetEcho(true); }

    Job MakeJob(const ProductLine& product = MainProductLine()) {
        return Job(channel, ReportTo(recorder), product);
    }
    static Reporter ReportTo(testing::RecordingReporter& to) {
        return Reporter{&testing::RecordingReporter::Callback, &to};
    }
    std::vector<std::string> Texts() { return recorder.Texts(); }

    ScriptedPort port;
    CommandLink channel{port};
    testing::RecordingReporter recorder;
};

}  // namespace zentrik
