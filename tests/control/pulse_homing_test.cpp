// The pulse controller's homing on the simulated machine: each axis's switch is on below an edge of
// its drive's position, the steps are timed on an event clock that can stop homing at a set time.
#include "tests/control/pulse_homing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pulsehoming {

class PulseHoming : public PulseHomingTest {};

TEST_F(PulseHoming, SingleAxesEndJustOffTheirSwitchesAfterAReversedRelease) {
    for (int i : {kAxisB, kAxisA, kAxisZ}) {
        SCOPED_TRACE(i);
        c->homeAxis(&axis(i), true);
        EXPECT_EQ(m->drivePosition(i), kEdge);
        EXPECT_FALSE(m->getDirectionLine(unsigned(i)));  // left going away from home
        EXPECT_EQ(axis(i).position, 0);
        EXPECT_FALSE(c->homing);
    }
    EXPECT_EQ(stepsOn(kAxisX), 0);
    EXPECT_TRUE(c->mustHome);  // only a full homing clears it
}

TEST_F(PulseHoming, HomeAllBringsEveryAxisJustOffItsSwitch) {
    c->homeAll();
    for (int i = kAxisX; i <= kAxisB; ++i) {
        EXPECT_EQ(m->drivePosition(i), kEdge) << i;
        EXPECT_EQ(axis(i).position, 0) << i;
    }
    EXPECT_FALSE(c->mustHome);
    EXPECT_FALSE(c->homing);
    EXPECT_EQ(stepsOn(kAxisX2), 0);
}

TEST_F(PulseHoming, AGantrySlaveStopsOnItsOwnSwitchWhileItsMasterGoesOn) {
    QorControlAxis& slave = addSlaveToX(kEdge + 5);
    c->homeAll();
    EXPECT_EQ(m->drivePosition(kAxisX), kEdge);
    EXPECT_EQ(m->drivePosition(int(kHomingSlaveDrive)), kEdge + 5);
    // Down to the first step on its switch and one step back off it.
    EXPECT_EQ(stepsOn(kHomingSlaveDrive), int(kHomingStart - (kEdge + 4)) + 1);
    EXPECT_GT(stepsOn(kAxisX), stepsOn(kHomingSlaveDrive) + 5);
    EXPECT_EQ(slave.position, slave.homeSteps);
}

TEST_F(PulseHoming, SingleAxisStepTimesFollowTheRamp) {
    QorControlAxis& z = axis(kAxisZ);
    c->homeAxis(&z, false);
    const std::vector<int64_t> times = stepTimes(kAxisZ);
    // The ramp and braking as the search defines them, from the start speed to half the home speed.
    const double top = 0.5 * c->homeSpeed, low = c->startSpeed;
    double speed = low;
    int64_t due = 0;
    std::vector<int64_t> expected;
    for (int64_t p = kHomingStart; p >= kEdge; --p) {
        expected.push_back(due);
        if (speed < top) {
            speed += (top - low) / 2000;
        }
        due += int64_t(z.ticksPerUnit / speed);
    }
    while (speed > low) {
        speed = std::max(speed - (top - low) / 250, low);
        due += int64_t(z.ticksPerUnit / speed);
        expected.push_back(due);
    }
    ASSERT_EQ(times.size(), expected.size());
    // Each step is stamped at the first clock read at or after its due time, so the steps keep the
    // due times' spacing to within one read.
    for (size_t k = 1; k < times.size(); ++k) {
        EXPECT_NEAR(double(times[k] - times[0]), double(expected[k] - expected[0]), double(kHomingClockStep))
            << k;
    }
}

TEST_F(PulseHoming, AnAxisOnItsSwitchMakesNoSearchStep) {
    for (int i = kAxisY; i <= kAxisB; ++i) {
        axis(i).enabled = false;
    }
    m->setDrivePosition(kAxisX, kEdge - 30);
    c->homeAll();
    EXPECT_EQ(stepsOn(kAxisX), 30);  // the release only
    EXPECT_EQ(m->drivePosition(kAxisX), kEdge);
}

// With a start speed above the stop speed the braking ends at the start speed.
TEST_F(PulseHoming, BrakingEndsWhenTheStartSpeedIsAboveTheStopSpeed) {
    c->startSpeed = 8;
    for (int i = kAxisY; i <= kAxisB; ++i) {
        axis(i).enabled = false;
    }
    c->homeAll();
    EXPECT_EQ(m->drivePosition(kAxisX), kEdge);
    EXPECT_FALSE(c->mustHome);
}

TEST_F(PulseHoming, AStopMidSearchLeavesTheCountersAndMustHome) {
    for (int i = kAxisY; i <= kAxisB; ++i) {
        axis(i).enabled = false;
    }
    m->setDrivePosition(kAxisX, kHomingStart + 1000);
    axis(kAxisX).position = kHomingStart + 1000;
    clock.after(400, [&] { c->stopRequested = true; });
    c->homeAll();
    EXPECT_TRUE(c->mustHome);
    EXPECT_FALSE(c->homing);
    const int steps = stepsOn(kAxisX);
    EXPECT_GT(steps, 0);
    EXPECT_EQ(axis(kAxisX).position, kHomingStart + 1000 - steps);
    EXPECT_GT(m->drivePosition(kAxisX), kEdge);
}

TEST_F(PulseHoming, SkippedHomingOnlySetsTheCounters) {
    struct Case {
        const char* name;
        bool disabledByEnvironment;
    };
    for (const Case& row : {Case{"Null Driver", false}, Case{"Pulse Machine", true}}) {
        SCOPED_TRACE(row.name);
        m->setName(row.name);
        m->clearLog();
        testsupport::ScopedEnv env("QORCONTROL_DISABLE_HOMING", row.disabledByEnvironment
                                                                    ? std::optional<std::string>("1")
                                                                    : std::nullopt);
        QorControlAxis& slave = addSlaveToX(kEdge);
        slave.position = kHomingStart;
        c->mustHome = true;
        c->homeAll();
        EXPECT_EQ(m->callsOf(DriverCall::PulseStep).size(), 0u);
        for (int i = kAxisX; i <= kAxisB; ++i) {
            EXPECT_EQ(axis(i).position, axis(i).homeSteps) << i;
        }
        EXPECT_EQ(slave.position, slave.homeSteps);
        EXPECT_FALSE(c->mustHome);
        axis(kAxisX).gantrySlave = nullptr;
        delete &slave;
    }
}

TEST_F(PulseHoming, ADisabledAxisOnlyGetsItsCounterSet) {
    axis(kAxisY).enabled = false;
    axis(kAxisY).homeSteps = 7;
    c->homeAxis(&axis(kAxisY), true);
    EXPECT_EQ(m->callsOf(DriverCall::PulseStep).size(), 0u);
    EXPECT_EQ(axis(kAxisY).position, 7);
}

// Records which homing the number asks for.
class NumberedHoming : public QorControl {
  public:
    using QorControl::QorControl;
    void homeAxis(QorControlAxis* axis, bool release) override { homed += release ? axis->letter : '?'; }
    void homeAll() override { homed += '*'; }
    std::string homed;
};

TEST_F(PulseHoming, HomeAxisByNumberPicksAnAxisOrAll) {
    NumberedHoming numbered(*prefs, false);
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
        numbered.homeAxisByNumber(n);
    }
    EXPECT_EQ(numbered.homed, "*XYZABC**");
}

}  // namespace pulsehoming
