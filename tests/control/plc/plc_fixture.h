// The set-up of the soft-PLC host's tests: the test PLC loaded, the shell's side faked, and a
// bus-drive controller on the simulated machine whose inputs and outputs reach 700, so that the
// callbacks' range 100..600 lies on the machine.
#pragma once

#include "control/controller_feed.h"
#include "control/plc_host.h"
#include "control/plc_host_state.h"
#include "tests/control/plc/modules/scenarios.h"
#include "tests/support/control/fake_plc_environment.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plctest {

inline testsupport::RecordingDriverOptions wideMachine() {
    testsupport::RecordingDriverOptions options = testsupport::FeedHarness::busMachineOptions();
    options.inputs = {0, 700};
    options.outputs = {0, 700};
    return options;
}

class PlcTest : public ::testing::Test {
  protected:
    PlcTest() : h(testsupport::HarnessMachine::Bus, nullptr, wideMachine()), c(h.controller()) {
        EXPECT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC));
        setPlcFrequency(10);
        clearPlcMessage();
        c.mustHome = false;
    }
    ~PlcTest() override { setPlcTrajectoryHook(nullptr); }

    // One cycle of the scenario with its values in registers 1 to 3.
    bool cycle(TestPlcScenario scenario, bool fast = true, double v1 = 0, double v2 = 0, double v3 = 0) {
        c.numericRegisters[15] = scenario;
        c.numericRegisters[1] = v1;
        c.numericRegisters[2] = v2;
        c.numericRegisters[3] = v3;
        return runPlcCycle(&c, fast);
    }
    // The PLC's cycles so far (it counts them in register 0).
    int cycles() const { return int(c.numericRegisters[0]); }
    std::vector<testsupport::RecordedCall> calls(testsupport::DriverCall kind) {
        return h.machine()->callsOf(kind);
    }
    size_t count(const std::string& line) {
        const std::string log = h.log();
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++n;
        }
        return n;
    }

    testsupport::FeedHarness h;
    QorControlFeed& c;
    testsupport::FakePlcEnvironment environment;
};

}  // namespace plctest
