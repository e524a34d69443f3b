// The pulse controller's step loop on the virtual clock: step times, the speed ramp, the order of
// axes due together, direction lines, samples with nothing to emit and driver faults.
#include "control/controller.h"
#include "tests/control/controller_fixture.h"
#include "tests/support/drivers/sim_machine_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::SimMachineDriver;

constexpr double kOutputStep = 0.01;  // mm per step
// Clock ticks. The step loop sees a due time only when it reads the clock, so the step times below
// are compared to within one such step.
constexpr int64_t kOutputClockStep = 1000;

// A pulse controller on the simulated machine: axis i on drive i, 0.01 mm per step, X, Y and Z
// enabled.
class PulseOutput : public testsupport::ControllerTest {
  protected:
    PulseOutput() {
        controller = std::make_unique<QorControl>(*prefs, false);
        testsupport::RecordingDriverOptions options;
        options.axes = QorControl::kAxes;
        // The raw pointer is taken before the move, because afterwards the controller owns the
        // driver. It stays valid as long as the controller keeps that driver.
        auto sim = std::make_unique<SimMachineDriver>(options);
        machine = sim.get();
        controller->driver = std::move(sim);
        for (int i = 0; i < QorControl::kAxes; ++i) {
            QorControlAxis& axis = *controller->axes[i];
            axis.enabled = i <= kAxisZ;
            axis.drive = i;
            axis.stepDistance = kOutputStep;
            // Ticks per step at 1 mm/s; dividing by a speed gives the ticks between two steps. At
            // 10 mm/s a 0.01 mm step takes a thousandth of a second.
            axis.ticksPerUnit = g_tsc_ticks_per_second * kOutputStep;
            axis.position = 0;
            axis.pendingSteps = 0;
            axis.invertDirection = false;
            axis.minEdgeSteps = 1000;
        }
        controller->minSpeed = 1;
    }

    // Starts a sample chain at speed v now.
    void runningAt(double v) {
        // The next sample ramps from currentSpeed and times its first step from ticksMark, so both
        // have to be set before a sample whose timing is checked.
        controller->currentSpeed = v;
        controller->ticksMark = clock.current();
    }

    // The times of the steps of one drive (all drives: -1).
    std::vector<int64_t> stepTimes(int drive = -1) const {
        // calls() and callTimes() run in parallel: one index gives a call and its time.
        std::vector<int64_t> times;
        for (size_t i = 0; i < machine->calls().size(); ++i) {
            const auto& call = machine->calls()[i];
            if (call.call == DriverCall::PulseStep && (drive < 0 || int(call.number) == drive)) {
                times.push_back(machine->callTimes()[i]);
            }
        }
        return times;
    }

    std::vector<unsigned> stepDrives() const {
        std::vector<unsigned> drives;
        for (const auto& call : machine->callsOf(DriverCall::PulseStep)) {
            drives.push_back(call.number);
        }
        return drives;
    }

    // The whole ticks between two steps at v mm/s, the fraction cut off.
    int64_t periodAt(double v) const { return int64_t(g_tsc_ticks_per_second * kOutputStep / v); }

    std::unique_ptr<QorControl> controller;
    SimMachineDriver* machine = nullptr;
};

// The three rows run on one machine without a return to zero: clearLog() drops the calls but not
// the position, so each target is counted from where the last row ended. The 8, 10 and 7 steps add
// up to the 25 checked at the end.
TEST_F(PulseOutput, ConstantSpeedAndRampSpaceTheLeadingSteps) {
    struct Case {
        double from, to;
        int steps;
    };
    for (const Case& c : {Case{10, 10, 8}, Case{10, 20, 10}, Case{40, 5, 7}}) {
        SCOPED_TRACE(c.to);
        machine->clearLog();
        runningAt(c.from);
        const int64_t start = controller->ticksMark;
        const double x = double(controller->axes[kAxisX]->position + c.steps) * kOutputStep;
        ASSERT_TRUE(controller->outputSample3D({x, 0, 0}, c.to, true, 0, 0));
        const std::vector<int64_t> times = stepTimes();
        ASSERT_EQ(int(times.size()), c.steps);
        // The speed changes by equal amounts per step, and a step's period already uses the
        // changed speed. From 10 to 20 in 10 steps the first period is that of 11 mm/s and the
        // last that of 20.
        const double o = (c.to - c.from) / c.steps;
        // The machine stamps a step one clock step after the read that found it due.
        int64_t previous = start + kOutputClockStep;
        for (int i = 0; i < c.steps; ++i) {
            const int64_t expected = periodAt(c.from + (i + 1) * o);
            EXPECT_NEAR(double(times[i] - previous), double(expected), double(kOutputClockStep))
                << "step " << i;
            // Measuring from the actual time keeps one step's rounding out of the next comparison.
            previous = times[i];
        }
        EXPECT_NEAR(controller->currentSpeed, c.to, 1e-9);
    }
    EXPECT_EQ(machine->drivePosition(0), 25);
}

// One step on each of X, Y and Z is a path of sqrt(3) steps, so each of them runs at 1/sqrt(3) of
// the path speed. Giving the other axes that same share and one pending step makes all ten due at
// once, and only the axis order can decide who goes first.
TEST_F(PulseOutput, AxesDueTogetherStepInAxisOrder) {
    const double share = 1 / std::sqrt(3.0);
    for (int i = kAxisA; i < QorControl::kAxes; ++i) {
        QorControlAxis& axis = *controller->axes[i];
        axis.enabled = true;
        axis.pendingSteps = 1;
        axis.direction = 1;
        axis.stepSpeed = share;
    }
    runningAt(10);
    ASSERT_TRUE(controller->outputSample3D({kOutputStep, kOutputStep, kOutputStep}, 10, true, 0, 0));
    EXPECT_EQ(stepDrives(), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The first sample goes from 0 to 5 and the second back to 2, so the line changes once steps have
// been made. The calls on both sides of the change must be steps, which shows that it is set right
// before the first reversed step.
TEST_F(PulseOutput, ReversalSetsTheDirectionLineJustBeforeItsStep) {
    runningAt(10);
    ASSERT_TRUE(controller->outputSample3D({5 * kOutputStep, 0, 0}, 10, true, 0, 0));
    ASSERT_TRUE(controller->outputSample3D({2 * kOutputStep, 0, 0}, 10, true, 0, 0));
    EXPECT_EQ(machine->drivePosition(0), 2);
    const auto& calls = machine->calls();
    size_t line = 0;
    while (line < calls.size() && calls[line].call != DriverCall::SetDirectionLine) {
        ++line;
    }
    ASSERT_LT(line, calls.size());
    EXPECT_EQ(calls[line].value, 1);
    ASSERT_LT(line + 1, calls.size());
    ASSERT_EQ(calls[line + 1].call, DriverCall::PulseStep);
    ASSERT_EQ(calls[line - 1].call, DriverCall::PulseStep);
    // A drive needs its direction settled before the pulse, so the lead must be above zero; the
    // upper bound keeps the line from being set long ahead.
    const int64_t lead = machine->callTimes()[line + 1] - machine->callTimes()[line];
    EXPECT_GT(lead, 0);
    EXPECT_LE(lead, 5 * controller->pulseTicksPerUnit);
}

// X stands at step 3. In the last row the targets are 0.4, -0.4 and 0.2 of a step away, which
// round to no step at all.
TEST_F(PulseOutput, SamplesWithNothingToEmitReturnAtOnce) {
    controller->axes[kAxisC]->enabled = true;
    controller->axes[kAxisX]->position = 3;
    struct Case {
        const char* what;
        point3d target;
        int mode;
    };
    const Case cases[] = {
        {"current point", {3 * kOutputStep, 0, 0}, 0},
        {"C without X, Y, Z", {3 * kOutputStep, 0, 0}, 1},
        {"under one step", {3.4 * kOutputStep, -0.4 * kOutputStep, 0.2 * kOutputStep}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runningAt(10);
        const int64_t mark = controller->ticksMark;
        EXPECT_TRUE(controller->outputSample3D(c.target, 10, false, c.mode, 1.0));
        // An unmoved mark lets the next sample time its steps from the last real one.
        EXPECT_EQ(controller->ticksMark, mark);
        EXPECT_EQ(controller->axes[kAxisC]->pendingSteps, 0);
    }
    EXPECT_TRUE(machine->calls().empty());
}

// The fault stands before the sample starts, yet one of its ten steps goes out before the wait
// notices it. A false return therefore doesn't mean that nothing moved.
TEST_F(PulseOutput, DriverFaultDuringAWaitStopsTheSample) {
    machine->setFault("card 1 - no answer");
    runningAt(10);
    EXPECT_FALSE(controller->outputSample3D({10 * kOutputStep, 0, 0}, 10, true, 0, 0));
    EXPECT_EQ(stepTimes().size(), 1u);
}

// Five steps from 10 to 0 lose 2 mm/s each: 8, 6, 4, 2 and 0. The last would divide by zero, so
// the floor of 0.01 mm/s applies and that step takes a whole second.
TEST_F(PulseOutput, RampToStandstillKeepsFinitePeriods) {
    runningAt(10);
    ASSERT_TRUE(controller->outputSample3D({5 * kOutputStep, 0, 0}, 0, true, 0, 0));
    const std::vector<int64_t> times = stepTimes();
    ASSERT_EQ(times.size(), 5u);
    // The last step runs at the floor speed, minSpeed / 100.
    EXPECT_NEAR(double(times[4] - times[3]), double(periodAt(controller->minSpeed / 100)),
                double(kOutputClockStep));
    EXPECT_LE(controller->ticksMark, times[4]);
    EXPECT_TRUE(std::isfinite(controller->currentSpeed));
}

}  // namespace
