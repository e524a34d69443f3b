/*
 * Exercises the axis classes alone, without a controller: how a target becomes a signed number of
 * whole steps, how steps reach a drive, and how an encoder count becomes a position. The rotary
 * tests mostly go through setUpRotary and read the plan back with plannedMoveDeg. Planning needs
 * no driver, since setTarget only fills direction and pendingSteps. Where output matters, a
 * SimMachineDriver logs the calls and tracks each drive's position, so the axis can be compared
 * with what its drive was told. Each test builds its own axes.
 */
#include "control/control_axis.h"
#include "geometry/angles.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/drivers/sim_machine_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::SimMachineDriver;

constexpr double kStepDeg = 0.01;  // the rotary axes of these tests step by a hundredth of a degree

double radians(double degrees) {
    return degrees * kPi / 180;
}

// A rotary axis at an angle, with its limits; range 0 makes it endless.
void setUpRotary(QorControlOrientationAxis& axis, double minDeg, double maxDeg, double rangeDeg,
                 double atDeg) {
    axis.enabled = true;
    axis.stepDistance = radians(kStepDeg);
    axis.minLimit = radians(minDeg);
    axis.maxLimit = radians(maxDeg);
    axis.range = radians(rangeDeg);
    // Comes after stepDistance because toSteps converts with it: at 0.01 degrees a step, 180
    // degrees is position 18000.
    axis.position = axis.toSteps(radians(atDeg));
}

// The signed move that setTarget planned, in degrees.
double plannedMoveDeg(const QorControlAxis& axis) {
    // The sign is in direction and the size in pendingSteps: direction -1 with 2000 steps gives
    // -20 degrees.
    return axis.direction * axis.pendingSteps * kStepDeg;
}

// An endless axis takes the short way, so 170 to -170 is 20 forward, not 340 back. A symmetric one
// may also land half a turn away: 80 to -80 becomes 80 to 100. With limits 0 to 180, a target of
// -20 is turned to 160, a move of 150 from 10. Without symmetry the limited axis plans the -30 as
// asked, even though it ends below the minimum, so setTarget does not clamp.
TEST(ControlAxis, RotaryTargetsTakeTheWayTheirLimitsAllow) {
    testsupport::ScopedPrefs prefs;  // c_rot_limit 0: the half-turn rule of limited axes holds
    const struct {
        const char* what;
        bool symmetric;
        double minDeg, maxDeg, rangeDeg;
        double fromDeg, toDeg;
        double moveDeg;
    } cases[] = {
        {"endless, across the half turn", false, -180, 180, 0, 170, -170, 20},
        {"endless, back across it", false, -180, 180, 0, -170, 170, -20},
        {"symmetric, within the half turn", true, -90, 90, 0, 80, 100, 20},
        {"symmetric, the other orientation is nearer", true, -90, 90, 0, 80, -80, 20},
        {"to where it stands", false, -180, 180, 0, 30, 30, 0},
        {"limited symmetric, below its minimum", true, 0, 180, 180, 10, -20, 150},
        {"limited symmetric, above its maximum", true, 0, 180, 180, 170, 200, -150},
        {"limited, not symmetric: as asked", false, 0, 180, 180, 10, -20, -30},
    };
    for (const auto& c : cases) {
        QorControlOrientationAxis axis;
        setUpRotary(axis, c.minDeg, c.maxDeg, c.rangeDeg, c.fromDeg);
        // Written to the field directly, because setSymmetric can also rewrite the limits and fold
        // the position that the row has just set.
        axis.symmetric = c.symmetric;
        const double travel = axis.setTarget(nullptr, radians(c.toDeg), 0);
        EXPECT_NEAR(plannedMoveDeg(axis), c.moveDeg, 1e-9) << c.what;
        EXPECT_NEAR(travel, radians(std::fabs(c.moveDeg)), 1e-12) << c.what;
    }
}

// With both limits 0 the span to fold by is 0, and repeated folding would never bring the target
// inside.
TEST(ControlAxis, EndlessAxisWithoutLimitsDoesNotHang) {
    QorControlOrientationAxis axis;
    setUpRotary(axis, 0, 0, 0, 0);
    axis.setTarget(nullptr, radians(-10), 0);
    EXPECT_NEAR(plannedMoveDeg(axis), -10, 1e-9) << "no span to fold into: the move as asked";
    // Infinity stays infinite however many turns are taken off, and NaN compares false with
    // everything. These two calls only have to return; their plans are not checked.
    axis.setTarget(nullptr, INFINITY, 0);
    axis.setTarget(nullptr, NAN, 0);
}

TEST(ControlAxis, TargetHereKeepsTheDirectionAndDisabledAxesStandStill) {
    SimMachineDriver driver;
    QorControlAxis axis;
    axis.enabled = true;
    axis.stepDistance = 0.01;
    axis.setTarget(nullptr, -1, 0);
    EXPECT_EQ(axis.direction, -1);
    // Places the axis where the first target of -1 lies, 100 steps of 0.01, so the same target now
    // means no travel. The direction must stay -1 rather than fall to a default, or
    // directionChanged would report a turn that never happens.
    axis.position = -100;
    EXPECT_EQ(axis.setTarget(nullptr, -1, 0), 0);
    EXPECT_EQ(axis.direction, -1);
    EXPECT_FALSE(axis.directionChanged);

    axis.enabled = false;
    EXPECT_EQ(axis.setTarget(nullptr, 5, 0), 0);
    EXPECT_EQ(axis.pendingSteps, 0);
    axis.step(driver, 1, true);
    axis.setDirection(driver, true, true);
    // The driver is first handed over after the axis was disabled, so an empty log proves that
    // neither step nor setDirection reached it.
    EXPECT_TRUE(driver.calls().empty());
    EXPECT_EQ(axis.position, -100);
}

// Symmetric mode narrows an endless axis from 180 to 90 degrees either side and folds the
// position: 135 less half a turn is -45. A second call must leave -45 alone. The result does not
// tell whether something changed, since the first call moves both limit and position and still
// answers false.
TEST(ControlAxis, SymmetricModeSetsTheHalfTurnOnce) {
    QorControlOrientationAxis axis;
    setUpRotary(axis, -180, 180, 0, 135);
    axis.fixedLimits = false;
    EXPECT_FALSE(axis.setSymmetric(true));
    EXPECT_DOUBLE_EQ(axis.maxLimit, kPi / 2);
    EXPECT_EQ(axis.position, axis.toSteps(radians(-45))) << "folded into the half turn";
    EXPECT_FALSE(axis.setSymmetric(true));
    EXPECT_EQ(axis.position, axis.toSteps(radians(-45)));
    EXPECT_TRUE(axis.setSymmetric(false)) << "the full turn of an endless axis is back";
    EXPECT_DOUBLE_EQ(axis.minLimit, -kPi);

    // fixedLimits keeps its default here, and the limits of 10 and 20 degrees survive the call.
    QorControlOrientationAxis fixed;
    setUpRotary(fixed, 10, 20, 10, 15);
    EXPECT_FALSE(fixed.setSymmetric(true));
    EXPECT_DOUBLE_EQ(fixed.maxLimit, radians(20));
}

// One step up from 18000 is 18001, past the maximum; less a full turn of 36000 steps it becomes
// -17999. Without the fold the count of an endless axis would grow for as long as it turns one
// way.
TEST(ControlAxis, EndlessCounterFoldsBackByOneTurn) {
    SimMachineDriver driver;
    QorControlOrientationAxis axis;
    setUpRotary(axis, -180, 180, 0, 180);
    axis.direction = 1;
    axis.step(driver, 1, false);
    EXPECT_EQ(axis.position, -17999);
}

TEST(ControlAxis, GantrySlaveFollowsWithItsOwnInversion) {
    SimMachineDriver driver;
    driver.setInverted(1, true);  // the slave's motor is mounted the other way round
    QorControlAxis master;
    QorControlAxis slave;
    for (QorControlAxis* axis : {&master, &slave}) {
        axis->enabled = true;
        axis->stepDistance = 0.01;
    }
    slave.drive = 1;
    // The axis setting and the driver's own inversion cancel out: the slave's direction line is
    // opposite to the master's, yet its drive counts the same way.
    slave.invertDirection = true;
    master.gantrySlave = &slave;

    master.setDirection(driver, true, true);
    EXPECT_TRUE(driver.getDirectionLine(0));
    EXPECT_FALSE(driver.getDirectionLine(1));
    EXPECT_NEAR(master.setTarget(nullptr, -0.5, 0), 0.5, 1e-12);
    EXPECT_EQ(slave.pendingSteps, 50);
    // Only the master is stepped. The slave follows through the gantrySlave pointer, 0.5 at 0.01 a
    // step being 50 steps for both.
    for (int i = 0; i < 50; ++i) {
        master.step(driver, 1, true);
    }
    EXPECT_EQ(master.position, -50);
    EXPECT_EQ(slave.position, -50);
    EXPECT_EQ(driver.drivePosition(0), -50);
    EXPECT_EQ(driver.drivePosition(1), -50) << "both ends of the gantry move the same way";
}

// A copied gantrySlave would leave two masters stepping one slave, so the pointer stays out of the
// copy. The range belongs to the rotary class and must come along.
TEST(ControlAxis, CopySettingsKeepsTheSlaveAndCopiesRotaryData) {
    QorControlOrientationAxis a;
    QorControlOrientationAxis copy;
    QorControlAxis other;
    a.drive = 5;
    a.range = 2;
    a.gantrySlave = &other;
    copy.copySettings(a);
    EXPECT_EQ(copy.drive, 5);
    EXPECT_EQ(copy.range, 2);
    EXPECT_EQ(copy.gantrySlave, nullptr);
}

// A count is taken once two reads nearly agree: 100 and 110 are too far apart, 200 and 201 give
// 200. Counts past a turn wrap, so 5096 less 4096 is 1000. A computed resolution of 3000 is logged
// as an error, but the position is still set. With a configured resolution of 1024, 256 is a
// quarter turn, 1024 of the axis's 4096 steps, and the axis inversion is not applied.
TEST(ControlAxis, FeedbackEncoderTurnsItsCountIntoThePosition) {
    const struct {
        const char* what;
        int stepsPerTurn;  // of the axis, which sets the computed resolution
        int resolution;    // configured; 0 none
        bool invert;
        std::vector<int> reads;
        int64_t position;
        const char* log;
    } cases[] = {
        {"4096 per turn", 4096, 0, false, {1000, 1001}, 1000, ""},
        {"beyond one turn", 4096, 0, false, {5096, 5096}, 1000, ""},
        {"inverted axis", 4096, 0, true, {1000, 1000}, -1000, ""},
        {"reads settle first", 4096, 0, false, {100, 110, 200, 201}, 200, ""},
        {"3000 per turn",
         3000,
         0,
         false,
         {1000, 1000},
         1000,
         "ERROR:FB Encoder resolution 3000 must be 2^N!\n"},
        {"configured resolution as it is", 4096, 1024, true, {256, 256}, 1024, ""},
    };
    for (const auto& c : cases) {
        testsupport::ScopedLog log;
        SimMachineDriver driver;
        // The script is keyed by 3, the same number as axis.drive below; the two must agree for
        // the axis to get these reads.
        driver.scriptRegister(3, c.reads);
        QorControlOrientationAxis axis;
        axis.enabled = true;
        axis.drive = 3;
        axis.stepDistance = 2 * kPi / c.stepsPerTurn;
        axis.minLimit = -kPi;
        axis.maxLimit = kPi;
        axis.invertDirection = c.invert;
        axis.feedbackEncoderResolution = c.resolution;
        axis.readFeedbackEncoder(driver, true);
        EXPECT_EQ(axis.position, c.position) << c.what;
        EXPECT_EQ(log.text(), c.log) << c.what;
        // The queue is waited for before the first read, since a count taken while steps are still
        // queued would not match the position.
        EXPECT_EQ(driver.calls().front().call, DriverCall::WaitQueueLevel) << c.what;
    }
}

TEST(ControlAxis, FeedbackEncoderWithoutForceOrResolutionAsksNothing) {
    SimMachineDriver driver;
    QorControlOrientationAxis axis;
    axis.enabled = true;
    axis.position = 7;
    // With true, the rows above read the encoder even with no configured resolution. With false
    // and none configured, the axis must not even wait for the queue.
    axis.readFeedbackEncoder(driver, false);
    EXPECT_TRUE(driver.calls().empty());
    EXPECT_EQ(axis.position, 7);
}

}  // namespace
