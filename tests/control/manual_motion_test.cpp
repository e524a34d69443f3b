// Manual motion: X and Y follow a target that an event moves, as the operator would from another
// thread; an event ends the motion. The bus-drive loop streams ticks to the simulated machine, the
// pulse loop steps it on the event clock.
#include "control/controller.h"
#include "control/plc_host.h"
#include "tests/control/invariant_rig.h"
#include "tests/control/planner_fixtures.h"
#include "tests/control/refusing_hook.h"
#include "tests/control/stop_fixture.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/motion_checks.h"
#include "tests/support/control/seek_machines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using stoptest::StopTest;
using testsupport::DriverCall;

// Length in mm of one drive step on the bus axes; step counts read from the machine are turned
// into distances with it.
constexpr double kManualStep = testsupport::kBusSeekStep;

// Sets the bus axes up at 10 mm, so a target of 14 is 4 mm away. The tests schedule events on the
// clock before they call manualMotion(), because the call blocks until one of those events ends
// it.
class ControllerManualMotion : public StopTest {
  protected:
    ControllerManualMotion() {
        testsupport::setUpBusSeekAxes(c(), m(), 10);
        c().beginWork(c().running);
    }
    // The hook is set through a free function and outlives the fixture, so it is removed here even
    // when a test leaves early on a failed ASSERT.
    ~ControllerManualMotion() override { setPlcTrajectoryHook(nullptr); }

    // Picks X's column out of the recorded ticks, each of which holds one step count per drive.
    // The const_casts are there because c() and m() are called on a non-const fixture.
    std::vector<int> xTicks() const {
        std::vector<int> values;
        const int drive = const_cast<ControllerManualMotion*>(this)->c().axes[kAxisX]->drive;
        for (const std::vector<int>& tick : const_cast<ControllerManualMotion*>(this)->m().ticks()) {
            values.push_back(tick.at(size_t(drive)));
        }
        return values;
    }
    // Whole steps in one tick at this speed: the controller's distance per tick divided by the
    // step and rounded to the nearest, so the tests can compare ticks exactly.
    int stepsAt(double speed) { return int(std::lround(c().stepDistance(speed) / kManualStep)); }
};

// Both refusals return true, so the machine is checked as well: no tick and no change of card
// mode. The simulation at the end has no event scheduled to stop it, so its call must return by
// itself, and with false.
TEST_F(ControllerManualMotion, RefusedWithoutHomingOnTheNullDriverAndUnderATrajectoryHook) {
    c().mustHome = true;
    EXPECT_TRUE(c().manualMotion());
    c().mustHome = false;
    setPlcTrajectoryHook(refusingHook);
    EXPECT_TRUE(c().manualMotion());
    setPlcTrajectoryHook(nullptr);
    EXPECT_TRUE(m().ticks().empty());
    EXPECT_EQ(m().callsOf(DriverCall::SetCardMode).size(), 0u);

    testsupport::FeedHarness simulation(testsupport::HarnessMachine::Simulation);
    simulation.controller().mustHome = false;
    EXPECT_FALSE(simulation.controller().manualMotion());
}

TEST_F(ControllerManualMotion, AimsAtTheSquareRootOfTheDistanceAndRampsToIt) {
    clock.after(1, [this] { c().lastCommandedPoint.x = 14; });
    clock.after(400, [this] { c().manualStopRequested = true; });
    EXPECT_FALSE(c().manualMotion());

    const std::vector<int> x = xTicks();
    // Ticks sent before the target moves carry zero, so the ramp is counted from the first tick
    // that moves.
    const auto firstMove = std::find_if(x.begin(), x.end(), [](int v) { return v != 0; });
    ASSERT_NE(firstMove, x.end());
    // Keeps the loop below from reading past the recorded ticks.
    ASSERT_GE(x.end() - firstMove, 16);
    // The speed grows by 0.1 mm/s a tick, from 0.1 on the first moving tick to 1.6 on the
    // sixteenth, still far below the 20 mm/s it aims at.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(firstMove[i], stepsAt(0.1 * (i + 1))) << "tick " << i;
    }
    // sqrt((2 x 4 - 0) x 100 / 2) = 20 mm/s, and the distance only shrinks from there.
    EXPECT_LE(*std::max_element(x.begin(), x.end()), stepsAt(20));
    EXPECT_EQ(m().cardMode(), 0);
    // The call uses up the request, so it cannot end the next manual motion, and it does not turn
    // into a general stop.
    EXPECT_FALSE(c().manualStopRequested);
    EXPECT_FALSE(c().stopRequested);
}

// The target is 390 mm off, where the square root rule would give sqrt(2 x 390 x 100 / 2), about
// 197 mm/s, so the cap of 5 decides. At 0.1 mm/s a tick the ramp takes about 50 ticks, and the cap
// must then hold for more than 100.
TEST_F(ControllerManualMotion, HoldsTheManualSpeedCapFarFromTheTarget) {
    c().maxManualSpeed = 5;
    clock.after(1, [this] { c().lastCommandedPoint.x = 400; });
    clock.after(300, [this] { c().manualStopRequested = true; });
    c().manualMotion();

    const std::vector<int> x = xTicks();
    EXPECT_EQ(*std::max_element(x.begin(), x.end()), stepsAt(5));
    EXPECT_GT(std::count(x.begin(), x.end(), stepsAt(5)), 100);
}

TEST_F(ControllerManualMotion, EndsWithThirtyTwoZeroTicksAndCardModeZero) {
    clock.after(1, [this] { c().lastCommandedPoint.x = 11; });
    clock.after(300, [this] { c().manualStopRequested = true; });
    c().manualMotion();

    const std::vector<int> x = xTicks();
    // With fewer ticks, x.end() - 32 would lie before the beginning.
    ASSERT_GE(x.size(), 32u);
    EXPECT_TRUE(std::all_of(x.end() - 32, x.end(), [](int v) { return v == 0; }));
    const auto modes = m().callsOf(DriverCall::SetCardMode);
    // Just two calls: mode 1 for the motion and mode 0 after it.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].value, 1);
    EXPECT_EQ(modes[1].value, 0);
    // The target was 1 mm off: the drive got there to within a few steps.
    EXPECT_NEAR(double(m().drivePosition(c().axes[kAxisX]->drive)) * kManualStep, 11, 0.01);
}

// No stop is requested here, so the loop has to notice the fault itself, and this way out must put
// the card mode back to 0 too.
TEST_F(ControllerManualMotion, ADriverFaultEndsTheLoop) {
    clock.after(1, [this] { c().lastCommandedPoint.x = 14; });
    clock.after(50, [this] { m().setFault("drive fault"); });
    c().manualMotion();  // a hang would never come back: nothing else ends this loop
    EXPECT_EQ(m().cardMode(), 0);
}

}  // namespace

namespace {

constexpr int64_t kManualStart = 1000;  // steps: 10 mm

// The pulse rig starts at 10 mm, which is 1000 steps of 0.01 mm.
class ControllerManualMotionPulse : public ::testing::Test {
  protected:
    ControllerManualMotionPulse() { c->beginWork(c->running); }

    stoptest::EventClock clock;
    testsupport::ScopedLog log;
    testsupport::PulseSeekMachine rig{kManualStart * testsupport::kPulseSeekStep};
    // These pointers are initialised from rig, so they have to stay declared after it.
    QorControl* c = &rig.controller();
    testsupport::SimMachineDriver* m = &rig.machine();
};

// X has 50 steps to go up and Y 30 to go down, which shows that both axes move and in both
// directions. A requested stop returns true here, while the bus loop returns false for it.
TEST_F(ControllerManualMotionPulse, StepsXAndYOntoTheTargetThenStopsOnRequest) {
    clock.after(50, [this] {
        c->lastCommandedPoint.x = 10.5;
        c->lastCommandedPoint.y = 9.7;
    });
    clock.after(400, [this] { c->manualStopRequested = true; });
    EXPECT_TRUE(c->manualMotion());

    EXPECT_NEAR(double(m->drivePosition(kAxisX)), 1050, 2);
    EXPECT_NEAR(double(m->drivePosition(kAxisY)), 970, 2);
    // The axis may end up to two steps off the target, but the controller's own count must equal
    // the drive's exactly.
    EXPECT_EQ(c->axes[kAxisX]->position, m->drivePosition(kAxisX));
    EXPECT_FALSE(c->manualStopRequested);
    EXPECT_FALSE(c->stopRequested);
    EXPECT_FALSE(c->paused);
}

// The target lies 15 mm below the start but the axis may go down only 10 mm, to step 0. The longer
// travel is why the stop request comes later than in the test above.
TEST_F(ControllerManualMotionPulse, ATargetBeyondTheLimitsStopsAtTheLimit) {
    clock.after(50, [this] { c->lastCommandedPoint.x = -5; });
    clock.after(800, [this] { c->manualStopRequested = true; });
    c->manualMotion();
    EXPECT_NEAR(double(m->drivePosition(kAxisX)), 0, 2);
}

// No event is scheduled to end a motion, so jog() has to return without waiting and without a
// pulse.
TEST_F(ControllerManualMotionPulse, PulseJogAnswersTheKeyboardModeAtOnce) {
    EXPECT_EQ(c->jog(), 0);
    EXPECT_TRUE(m->callsOf(testsupport::DriverCall::PulseStep).empty());
}

}  // namespace

namespace {

// On the motion rig at the bus's rate and at 500 ticks a second, with steps fine enough that the
// rounding of a slow tick to no step at all stays below one: a target 10 mm on is reached to within a
// step and held there (no hunting round it), and the drive's own motion keeps the axis's acceleration.
TEST(ControllerManualMotionRates, EndsWithinAStepOfTheTargetWithinTheAxisLimits) {
    constexpr double kFineStep = 1e-3;
    for (double rate : {1220.7, 500.0}) {
        const invariants::Fixture* manual = nullptr;
        // The search does not break off, so the last fixture of that name would win; a renamed one
        // leaves the pointer null and the ASSERT stops the test.
        for (const invariants::Fixture& f : invariants::fixtures()) {
            manual = std::string(f.name) == "manual motion" ? &f : manual;
        }
        ASSERT_NE(manual, nullptr);
        invariants::InvariantRig rig(rate,
                                     [manual](QorControlPrefs& p) { invariants::adjustPrefs(*manual, p); });
        QorControlFeed& c = rig.controller();
        invariants::setUp(*manual, c, &rig.machine());
        QorControlAxis& x = *c.axes[kAxisX];
        for (int i : {kAxisX, kAxisY}) {
            c.axes[i]->stepDistance = kFineStep;
        }
        const PathPoint start = rig.position();
        const size_t firstTick = rig.machine().ticks().size();
        const double target = start.x + 10;
        // Y is given its own start as the target, so X alone travels. The references stay valid
        // because the event runs inside manualMotion() below.
        rig.clock().after(1, [&c, &start, target] {
            c.lastCommandedPoint.x = target;
            c.lastCommandedPoint.y = start.y;
        });
        rig.clock().after(1000, [&c] { c.manualStopRequested = true; });
        c.manualMotion();

        testsupport::MotionRecord record = rig.record(start, 0, firstTick);
        // The recorded samples are replaced by positions summed from the drives' ticks, so the
        // checker judges the motion in whole steps that the drives really got.
        record.samples.clear();
        PathPoint at = start;
        for (const std::vector<int>& tick : record.ticks) {
            at.x += tick.at(size_t(x.drive)) * kFineStep;
            at.y += tick.at(size_t(c.axes[kAxisY]->drive)) * kFineStep;
            record.samples.push_back(at);
        }
        const testsupport::MotionReport report = testsupport::MotionChecks(c, rate).check(record);
        // The extra 0.1 percent keeps floating-point rounding from failing an error of exactly one
        // step.
        EXPECT_NEAR(rig.position().x, target, kFineStep * 1.001) << rate;
        EXPECT_LE(report.velocityChange.excess, 0) << rate << "\n" << report.describe();
        EXPECT_LE(report.speed.excess, 0) << rate << "\n" << report.describe();
    }
}

}  // namespace
