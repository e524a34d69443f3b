// Positions, limits, the drives' enable, the job timer and the error text.
#include "tests/control/reset_fixture.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/work_marks.h"

#include <cstring>
#include <string>

namespace {

using testsupport::DriverCall;

class ControllerStatus : public resettest::ResetTest {};

TEST_F(ControllerStatus, PositionPresetsStayWithinTheLimits) {
    auto* slave = new QorControlAxis;
    slave->enabled = true;
    slave->letter = 'U';
    // The slave counts its own steps of 0.002, so its position of 900 is 450000 steps.
    slave->stepDistance = 0.002;
    slave->minLimit = -10;
    slave->maxLimit = 900;
    QorControlAxis& x = *c().axes[kAxisX];
    x.gantrySlave = slave;
    x.minLimit = 0;
    x.maxLimit = 1000;
    struct Case {
        double x;
        double expectedX;
        double expectedSlave;
    };
    // At 1200 each axis stops at its own upper limit, 1000 and 900. At -5 the slave goes to 0
    // although its own limit is -10, so it follows the master's limited value and not the raw one.
    // The last case lies inside both ranges and passes through.
    const Case cases[] = {{1200, 1000, 900}, {-5, 0, 0}, {400.25, 400.25, 400.25}};
    for (const Case& k : cases) {
        PathPoint p = restingPathPoint();
        p.x = k.x;
        c().setCurrentPosition(true, p);
        // The position is held in whole steps, so it can differ from the requested value by up to
        // one step.
        EXPECT_NEAR(c().getAxisPosition('X'), k.expectedX, x.stepDistance) << k.x;
        EXPECT_DOUBLE_EQ(c().getAxisPosition('U'), 0) << "a slave is no axis of the table";
        EXPECT_DOUBLE_EQ(double(slave->position) * slave->stepDistance, k.expectedSlave) << k.x;
        EXPECT_TRUE(c().mustHome);
    }
    // The first argument decides mustHome: true raised it in the loop above, false clears it here.
    c().setCurrentPosition(false, restingPathPoint());
    EXPECT_FALSE(c().mustHome);
    EXPECT_EQ(c().getAxisPosition('Q'), 0);
}

TEST_F(ControllerStatus, PositionIsInWorkTermsAndLimitsComeBack) {
    PathPoint p = restingPathPoint();
    p.x = 100;
    p.y = 50;
    c().setCurrentPosition(false, p);
    // The work position is the machine position less the tool offset: 100 - 10 = 90 in X and 50 -
    // 5 = 45 in Y. getAxisPosition leaves the offset out.
    c().toolOffset = {10, 5, 0};
    c().blockNumber = 7;
    PathPoint at = restingPathPoint();
    c().getPosition(at);
    EXPECT_NEAR(at.x, 90, 1e-3);
    EXPECT_NEAR(at.y, 45, 1e-3);
    EXPECT_EQ(at.f, 0);
    EXPECT_EQ(at.n, 7);
    EXPECT_NEAR(c().getAxisPosition('X'), 100, 1e-3) << "machine terms";

    c().setLimits({1, 2, 3}, {4, 5, 6});
    point3d low, high;
    c().getLimits(low, high);
    EXPECT_EQ(low.y, 2);
    EXPECT_EQ(high.z, 6);
    // Changed after the controller was built, so reading 700 back shows that restoreLimits takes
    // the preferences as they are now.
    prefs->limit_max = {700, 600, 0};
    c().restoreLimits();
    c().getLimits(low, high);
    EXPECT_EQ(high.x, 700);
    EXPECT_EQ(low.x, prefs->limit_min.x);
}

// The view the window reads: taken afresh while no thread works the machine; while one does, as that
// thread last published it, which it does at a polling stop test and as it lets the machine go.
TEST_F(ControllerStatus, TheWindowsViewIsTakenAfreshOnlyWhileNoThreadWorks) {
    constexpr double kWithinAStep = 0.01;  // the axis steps by a few micrometres
    const auto standAt = [this](double x) {
        PathPoint p = restingPathPoint();
        p.x = x;
        c().setCurrentPosition(false, p);
    };
    standAt(10);
    EXPECT_NEAR(c().currentView().position.x, 10, kWithinAStep) << "idle: afresh";
    // From here the machine counts as worked on, so the move to 20 must not show until something
    // publishes it.
    c().takeWorkHold();
    standAt(20);  // as the working thread steps
    EXPECT_NEAR(c().currentView().position.x, 10, kWithinAStep) << "at work: as last published";
    c().checkStop(true);
    EXPECT_NEAR(c().currentView().position.x, 20, kWithinAStep) << "published by the polling stop test";
    standAt(30);
    c().releaseWorkHold();
    // Reads the stored view directly. With the hold gone, currentView would take a fresh one and
    // hide a release that published nothing.
    EXPECT_NEAR(c().view.load().position.x, 30, kWithinAStep) << "published as the machine is let go";
}

TEST_F(ControllerStatus, DriveHomeOffsetsOnlyOnUdpDrivesThatHaveThem) {
    struct Case {
        const char* driver;
        int offset;
        bool expected;
    };
    // The unset value and a plain 0 both count as having no offset, and serial drives report none
    // even when a value is there.
    const Case cases[] = {
        {"QorBUS-Serial", 1234, false},
        {"QorBUS-UDP", AxisFields::kEncoderOffsetUnset, false},
        {"QorBUS-UDP", 0, false},
        {"QorBUS-UDP", 1234, true},
    };
    for (const Case& k : cases) {
        m().setName(k.driver);
        // Clears the offsets left by the previous case, so that Y alone decides; one axis with an
        // offset is enough.
        for (QorControlAxis* axis : c().axes) {
            axis->homeEncoderOffset = AxisFields::kEncoderOffsetUnset;
        }
        c().axes[kAxisY]->homeEncoderOffset = k.offset;
        EXPECT_EQ(c().hasDriveHomeOffsets(), k.expected) << k.driver << " " << k.offset;
    }
}

TEST_F(ControllerStatus, FeedbackEncoderOnlyForRotaryLetters) {
    c().axes[kAxisC]->enabled = true;
    c().checkFeedbackEncoder('D');
    c().checkFeedbackEncoder('x');
    // The whole call log must be empty here: a letter that does not qualify is turned away before
    // the driver is asked anything.
    EXPECT_TRUE(m().calls().empty());
    c().checkFeedbackEncoder('C');
    EXPECT_FALSE(m().callsOf(DriverCall::ReadDriveRegister).empty());
}

TEST_F(ControllerStatus, SwitchingTheDrivesOffKeepsTheResumeKind) {
    struct Case {
        const char* what;
        bool on;
        bool moving;
        int kind;  // -1: the resume point is left alone
    };
    const Case cases[] = {
        {"off while moving", false, true, 1},
        {"off at rest", false, false, 2},
        {"on", true, false, -1},
    };
    for (const Case& k : cases) {
        // Starts out false so that enableDrives itself must raise it, which it does when switching
        // on as well as off.
        c().mustHome = false;
        // 9 is neither of the two resume kinds, so a point left alone can be told from one that
        // was written.
        c().resumePoint.n = 9;
        testsupport::markWork(c(), c().running, k.moving);
        c().currentSpeed = k.moving ? 50 : 0;
        c().enableDrives(k.on);
        EXPECT_EQ(c().resumePoint.n, k.kind < 0 ? 9 : k.kind) << k.what;
        EXPECT_TRUE(c().mustHome) << k.what;
    }
    c().endWork(c().running);
    c().drivesEnableOutputEnabled = true;
    c().drivesEnableOutput = 12;
    c().drivesEnableOutputDelay = 250;
    // Drops the delays of the cases above, leaving just the wait that belongs to the enable
    // output.
    c().delays.clear();
    c().enableDrives(true);
    EXPECT_TRUE(m().output(12));
    EXPECT_EQ(c().delays, std::vector<double>{250});
}

TEST_F(ControllerStatus, RunningOutputWaitsForNoStopAndNoFault) {
    c().runningOutputEnabled = true;
    c().runningOutput = 14;
    // The running mark is set in spite of the stop request; only the output is held back. It is
    // not raised later by itself, so setRunning is called again after each obstacle is removed.
    c().stopRequested = true;
    c().setRunning(true);
    EXPECT_TRUE(c().running);
    EXPECT_FALSE(m().output(14));
    c().stopRequested = false;
    m().setFault("drive 2 lost");
    c().setRunning(true);
    EXPECT_FALSE(m().output(14));
    m().clearError();
    c().setRunning(true);
    EXPECT_TRUE(m().output(14));
}

TEST_F(ControllerStatus, ElapsedTimeLessPausedTime) {
    c().resetJobTimer();
    clock.sleep(3000);
    // Of the 3 s slept, 1 s counts as paused, so the time less pauses is 2 s. The motion ticks are
    // reported separately and do not change either figure.
    c().pausedTicks = clock.ticksOf(1000);
    c().motionTicks = clock.ticksOf(1500);
    EXPECT_NEAR(c().getElapsedTime(false), 3, 1e-3);
    EXPECT_NEAR(c().getElapsedTime(true), 2, 1e-3);
    // The results start at values the checks would reject, so an output that getJobTimes leaves
    // unwritten is noticed in the counts.
    int paths = -1, paths3D = -1;
    double travel = -1, paused = 0, motion = 0, elapsed = 0;
    c().getJobTimes(paths, paths3D, travel, paused, motion, elapsed);
    EXPECT_EQ(paths + paths3D, 0);
    EXPECT_NEAR(paused, 1, 1e-9);
    EXPECT_NEAR(motion, 1.5, 1e-9);
    EXPECT_NEAR(elapsed, 3, 1e-3);
}

TEST_F(ControllerStatus, ErrorTextNamesTheLimitsOrTheFault) {
    EXPECT_EQ(c().getErrorText(), nullptr);
    m().setFault("drive 2 lost");
    EXPECT_STREQ(c().getErrorText(), "drive 2 lost");
    // The fault is still set at this point, so the limits take precedence over the driver's text.
    c().outsideLimits = true;
    EXPECT_STREQ(c().getErrorText(), "Outside limits");
}

TEST_F(ControllerStatus, SimulatedTimeOnlyOnTheSimulationController) {
    EXPECT_EQ(c().getSimulatedTime(), 0);
    // The harness brings a controller of its own; the fixture's one runs in real time and reports
    // 0.
    testsupport::FeedHarness simulation(testsupport::HarnessMachine::Simulation);
    QorControlFeed& k = simulation.controller();
    const double before = k.getSimulatedTime();
    k.delay(250);
    EXPECT_DOUBLE_EQ(k.getSimulatedTime() - before, 250);
}

}  // namespace
