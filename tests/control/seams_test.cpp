#include "control/control_axis.h"
#include "platform/clock.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/drivers/sim_machine_driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::DriverCall;
using testsupport::SimMachineDriver;
using testsupport::VirtualClock;

TEST(VirtualClock, BusyWaitOfTenSecondsEnds) {
    VirtualClock clock(10000);  // 10 us per read
    platform::Clock& used = platform::currentClock();
    ASSERT_EQ(&used, &clock);
    const int64_t start = used.now();
    int64_t reads = 0;
    while (used.now() - start < int64_t(10 * used.rate())) {
        ++reads;
    }
    // Each read steps the clock by 10 us after returning its value, so read n in the loop sees n *
    // 10 us since start. Reads 1 to 999999 are below ten seconds and the millionth equals it,
    // which ends the loop uncounted.
    EXPECT_EQ(reads, 999999);
    EXPECT_EQ(clock.sleepCount(), 0);
}

TEST(VirtualClock, SleepsMoveItByTheAskedTimeAndItStepsAsideWhenDone) {
    platform::Clock* before = &platform::currentClock();
    {
        VirtualClock clock(1, 1e6);
        const int64_t start = clock.current();
        clock.sleep(2000);
        clock.yield();
        // sleep takes milliseconds: 2000 ms at 1e6 ticks a second are 2000000 ticks. The exact
        // match also shows that yield moves nothing.
        EXPECT_EQ(clock.current() - start, 2000000);
        // now() returns the time before its own step, so current() is one tick ahead afterwards.
        EXPECT_EQ(clock.now(), start + 2000000);
        EXPECT_EQ(clock.current(), start + 2000001);
        EXPECT_EQ(clock.yieldCount(), 1);
    }
    EXPECT_EQ(&platform::currentClock(), before);
}

TEST(TestSeams, ScopedPrefsGiveEachTestFreshDefaults) {
    const std::shared_ptr<QorControlPrefs> before = currentPrefs();
    {
        testsupport::ScopedPrefs prefs;
        EXPECT_EQ(currentPrefs().get(), &*prefs);
        EXPECT_EQ(prefs->driver_type, 3);
        // Changed only to show that it does not leak: the next ScopedPrefs below must read 3
        // again.
        prefs->driver_type = 0;
    }
    EXPECT_EQ(currentPrefs(), before);
    testsupport::ScopedPrefs again;
    EXPECT_EQ(again->driver_type, 3);
}

TEST(TestSeams, AllocationCounterSeesEveryNew) {
    testsupport::AllocationMark mark;
    EXPECT_EQ(mark.allocationsSince(), 0);
    auto one = std::make_unique<int>(1);
    auto many = std::make_unique<double[]>(100);
    // One allocation for the int and one for the whole array, not one for each element.
    EXPECT_EQ(mark.allocationsSince(), 2);
}

// A pulse axis on the simulated machine, driving drive 0.
struct PulseAxis {
    PulseAxis() {
        axis.enabled = true;
        axis.stepDistance = 0.01;
    }
    // The direction is set once, before the first step, and holds for the n steps after it.
    void steps(int n, bool negative) {
        axis.setDirection(machine, negative, false);
        for (int i = 0; i < n; ++i) {
            axis.step(machine, 1, false);
        }
    }
    SimMachineDriver machine;
    QorControlAxis axis;
};

TEST(SimMachine, StepsMoveTheDriveThroughItsInversion) {
    const struct {
        bool negative;
        bool inverted;
        int64_t position;
    } cases[] = {{true, false, -100}, {true, true, 100}, {false, false, 100}, {false, true, -100}};
    for (const auto& c : cases) {
        // A fresh machine for each case, so the position starts at 0 and the log holds just this
        // case's 100 steps.
        PulseAxis pulse;
        pulse.machine.setInverted(0, c.inverted);
        pulse.steps(100, c.negative);
        EXPECT_EQ(pulse.machine.drivePosition(0), c.position) << c.negative << c.inverted;
        EXPECT_EQ(pulse.machine.callsOf(DriverCall::PulseStep).size(), 100u);
    }
}

TEST(SimMachine, TicksMoveTheDrivesThroughTheInversionFlags) {
    SimMachineDriver machine;
    // Flags for two drives only: the third drive of the tick below has none and moves as sent. The
    // three values together count as one queued tick.
    const char flags[] = {0, 1};
    machine.setAxisInversion(2, flags);
    const int tick[] = {7, 7, 7};
    machine.pushMotionTick(3, tick, true);
    EXPECT_EQ(machine.drivePosition(0), 7);
    EXPECT_EQ(machine.drivePosition(1), -7);
    EXPECT_EQ(machine.drivePosition(2), 7);
    EXPECT_EQ(machine.queueLevel(), 1);
}

TEST(SimMachine, SwitchIsActiveExactlyPastItsEdge) {
    SimMachineDriver machine;
    machine.addSwitchPast(5, 0, 50, 1);
    machine.addSwitchPast(6, 0, -50, -1);
    const struct {
        int64_t position;
        bool upper, lower;
    } cases[] = {
        {50, false, false}, {51, true, false}, {-50, false, false}, {-51, false, true}, {0, false, false}};
    for (const auto& c : cases) {
        machine.setDrivePosition(0, c.position);
        EXPECT_EQ(machine.readInput(5, nullptr), c.upper) << c.position;
        EXPECT_EQ(machine.readInput(6, nullptr), c.lower) << c.position;
    }
    // The last call of the loop read input 6 at position 0, where that switch is off, so the log
    // keeps the answer given and not just the call.
    EXPECT_EQ(machine.callsOf(DriverCall::ReadInput).back().value, 0);
}

TEST(SimMachine, CardModeOneGoesOnWithTheLastTickWhileTheQueueIsEmpty) {
    VirtualClock clock(1, 1000);  // one tick of the 500-ticks/s machine is two clock ticks
    for (int mode : {0, 1}) {
        SimMachineDriver machine;
        machine.setCardMode(mode);
        const int tick[] = {5};
        machine.pushMotionTick(1, tick, true);
        // Plays the pushed tick out first, so that the time advanced below falls wholly on an
        // empty queue.
        machine.waitQueueLevel(0);
        clock.advance(20);
        int positions[1] = {};
        machine.readPositions(1, positions, nullptr, false);
        // 20 clock ticks are 10 machine ticks. Mode 1 repeats the last move of 5 for each of them
        // and reaches 55; mode 0 stays at 5.
        EXPECT_EQ(positions[0], mode == 1 ? 5 + 10 * 5 : 5) << "mode " << mode;
    }
}

TEST(SimMachine, QueuedTicksPlayAtTheTickRate) {
    VirtualClock clock(1, 1000);
    SimMachineDriver machine;
    const int tick[] = {1};
    for (int i = 0; i < 4; ++i) {
        machine.pushMotionTick(1, tick, false);
    }
    int level = -1;
    machine.readInput(0, &level);
    EXPECT_EQ(level, 4);
    // 6 clock ticks at 1000 a second are 6 ms, or three ticks of the 500-ticks/s machine, which
    // leaves one of the four.
    clock.advance(6);
    machine.readInput(0, &level);
    EXPECT_EQ(level, 1);
}

TEST(SimMachine, DrivePositionsRotorsAndScriptedAnswers) {
    SimMachineDriver machine;
    machine.setPositionOffset(1, 1000);
    machine.setFollowingError(1, -3);
    machine.setDrivePosition(1, 20);
    int positions[2] = {};
    int errors[2] = {};
    machine.readPositions(2, positions, errors, false);
    // The reported position is the drive's own 20 plus the offset of 1000.
    EXPECT_EQ(positions[1], 1020);
    EXPECT_EQ(errors[1], -3);

    machine.setRotor(0, 300, 10);
    const int tick[] = {100};
    machine.pushMotionTick(1, tick, false);
    EXPECT_EQ(machine.readDriveRegister(128), -1) << "a third of a turn";
    machine.pushMotionTick(1, tick, false);
    // The rotor has 300 counts to a turn and an offset of 10. After 100 counts the register still
    // answers -1; after 200 it gives 200 + 10. Register 128 answers for drive 0 and 129 for drive
    // 1.
    EXPECT_EQ(machine.readDriveRegister(128), 210) << "two thirds: known";
    EXPECT_EQ(machine.readDriveRegister(129), -1) << "no rotor set";

    machine.setSendPattern({false, true});
    EXPECT_FALSE(machine.pushMotionTick(1, tick, false));
    EXPECT_TRUE(machine.pushMotionTick(1, tick, false));
    // The pattern starts over once used up, so the third push is refused like the first.
    EXPECT_FALSE(machine.pushMotionTick(1, tick, false));
}

TEST(SimMachine, CallsAreStampedWithTheClockWithoutMovingIt) {
    VirtualClock clock(1000);
    SimMachineDriver machine;
    machine.setName("QorBUS-UDP");
    const int64_t before = clock.current();
    machine.readInput(0, nullptr);
    clock.advance(500);
    machine.writeOutput(1, true);
    EXPECT_STREQ(machine.getName(), "QorBUS-UDP");
    // A now() inside the machine would step the clock by 1000 and spoil these stamps. Setting and
    // getting the name leave no entry, so just the two input and output calls appear.
    EXPECT_EQ(machine.callTimes(), (std::vector<int64_t>{before, before + 500}));
    EXPECT_EQ(clock.current(), before + 500);
}

}  // namespace
