// A job on a scripted adapter whose echo is on, with every reported text kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/job.h"
#include "support/scripted_port.h"

namespace zentrik {

class AdapterTest : public ::testing::Test {
  protected:
    AdapterTest() { port.SetEcho(true); }

    Job MakeJob(const ProductLine& line = MainProductLine()) {
        return Job(port, Reporter{&AdapterTest::Collect, &texts}, line);
    }

    static void Collect(void* userData, int kind, intptr_t value) {
        if (kind == kReportText) {
            static_cast<std::vector<std::string>*>(userData)->push_back(
                reinterpret_cast<const char*>(value));
        }
    }

    ScriptedPort port;
    std::vector<std::string> texts;
};

}  // namespace zentrik
