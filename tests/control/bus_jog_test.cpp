// The bus-drive jog on the simulated QorBUS machine: the operator's jog command and the PLC's axis
// request are written by events on the clock, as the jog dialog's thread would. The machine's queue
// wait lets the clock run, so a held button is released on time.
#include "control/controller_feed.h"
#include "control/jog_correction.h"
#include "control/plc_host.h"
#include "control/status_message.h"
#include "tests/control/refusing_hook.h"
#include "tests/control/stop_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using stoptest::changeAxisRequest;
using stoptest::StopTest;
using testsupport::DriverCall;

constexpr double kJogStep = 1e-4;  // mm per drive step
constexpr double kJogStart = 500;  // mm
constexpr double kHeld = 0;        // step length of a held button

// X's increment of every tick the jog commanded, as the correction sees it before the filter.
std::vector<double> g_commandedX;
void recordCommand(PathPoint&, PathPoint& increment) {
    g_commandedX.push_back(increment.x);
}

// The controller whose jog button the correction lets go of at the next tick, as a click does.
QorControl* g_clicking = nullptr;
void releaseTheButton(PathPoint&, PathPoint&) {
    g_clicking->lastCommandedPoint.x = 0;
}

class ControllerJog : public StopTest {
  protected:
    ControllerJog() {
        QorControlAxis& x = *c().axes[kAxisX];
        x.minLimit = 0;
        x.maxLimit = 1000;
        useStep(kJogStep);
        c().maxDiameterSpeed = 1000;
        c().plcAxisRequest.store(PlcAxisRequest{'1', 0, 0, -1, -1});
        m().setQueueWaitTakesTime(true);
    }
    ~ControllerJog() override {
        setPlcTrajectoryHook(nullptr);
        g_jog_correction = nullptr;
    }

    // X stands at kJogStart on drive steps of step mm.
    void useStep(double step) {
        QorControlAxis& x = *c().axes[kAxisX];
        x.stepDistance = step;
        x.position = std::llround(kJogStart / step);
        m().setDrivePosition(x.drive, x.position);
        step_ = step;
        firstTick_ = m().ticks().size();
        g_commandedX.clear();
    }
    // Presses X+ at atMs with step length f (kHeld: held) and acceleration mode.
    void pressX(double atMs, double f, int mode = 0) {
        clock.after(atMs, [this, f, mode] {
            c().lastCommandedPoint.x = 1;
            c().lastCommandedPoint.f = f;
            c().lastCommandedPoint.s = mode;
        });
    }
    void releaseAt(double ms) {
        clock.after(ms, [this] { c().lastCommandedPoint.x = 0; });
    }
    int jogUntil(double endMs) {
        clock.after(endMs, [this] { c().manualStopRequested = true; });
        return c().jog();
    }
    int jogX(double f, double endMs = 3000) {
        pressX(5, f);
        return jogUntil(endMs);
    }
    double xMoved() { return double(m().drivePosition(c().axes[kAxisX]->drive)) * step_ - kJogStart; }
    // X's drive values of the ticks since the last useStep, in mm.
    std::vector<double> driveXTicks() {
        std::vector<double> values;
        const size_t drive = size_t(c().axes[kAxisX]->drive);
        for (size_t i = firstTick_; i < m().ticks().size(); ++i) {
            values.push_back(m().ticks()[i].at(drive) * step_);
        }
        return values;
    }
    // What the jog commanded X each tick since the last useStep (with watchCommands), in mm.
    std::vector<double> movingXTicks() {
        std::vector<double> moving = g_commandedX;
        moving.erase(std::remove(moving.begin(), moving.end(), 0.0), moving.end());
        return moving;
    }
    double largestXTick() {
        const std::vector<double> x = driveXTicks();
        return x.empty() ? 0 : *std::max_element(x.begin(), x.end());
    }
    void threeAxisMode() {
        c().splineInterpolator = true;
        c().axes[kAxisC]->enabled = false;
    }
    // Both modes command the same ticks; the filtered one shows them to the correction before its
    // filter averages them, as the three-axis mode's ramp does.
    void watchCommands() {
        c().splineInterpolator = false;
        g_jog_correction = recordCommand;
    }

    double step_ = kJogStep;
    size_t firstTick_ = 0;
};

TEST_F(ControllerJog, AOneMillimetreStepMovesExactlyOneMillimetre) {
    for (bool spline : {true, false}) {
        SCOPED_TRACE(spline);
        c().splineInterpolator = spline;
        useStep(kJogStep);
        jogX(1);
        EXPECT_NEAR(xMoved(), 1.0, kJogStep / 2);
        EXPECT_FALSE(c().jogging);
    }
}

// The speed cap slows a step's ticks; the step still ends at its full length.
TEST_F(ControllerJog, ACappedStepMovesItsWholeLength) {
    c().maxDiameterSpeed = 10;  // 0.0016 mm a tick, below a step's own speed
    for (double length : {1.0, 0.1}) {
        SCOPED_TRACE(length);
        useStep(kJogStep);
        jogX(length);
        EXPECT_NEAR(xMoved(), length, kJogStep / 2);
    }
}

// An operator's click lets go long before a step has run: here at the step's first tick.
TEST_F(ControllerJog, AStepReleasedAtOnceMovesItsWholeLength) {
    c().splineInterpolator = false;
    g_clicking = &c();
    g_jog_correction = releaseTheButton;
    for (double length : {1.0, 0.1}) {
        SCOPED_TRACE(length);
        useStep(kJogStep);
        jogX(length);
        EXPECT_NEAR(xMoved(), length, kJogStep / 2);
    }
}

// Quick clicks, all while the first step still runs: each is a step of its own.
using OperatorSecondDayJobJogLoop = ControllerJog;

TEST_F(OperatorSecondDayJobJogLoop, EveryStepPressDuringAStepIsAStepOfItsOwn) {
    constexpr int kPresses = 5;
    PathPoint press = c().seekTarget();
    press.x = 1;
    press.f = 1;
    press.s = 0;
    for (int i = 0; i < kPresses; ++i) {
        clock.after(5 + i, [this, press] { c().commandJog(press); });
    }
    jogUntil(20000);
    EXPECT_NEAR(xMoved(), kPresses, kJogStep / 2);
    EXPECT_EQ(c().seekTarget().x, 0) << "the last step cleared the command";
}

// Quick presses of different directions, all while the first step still runs: each step goes the way
// its own press asked, in the order pressed. The moves are read back from the drives' ticks as runs of
// one axis, so X+1 then Y+2 is told from X+2 then Y+1.
class OperatorThirdDayJogLoop : public ControllerJog {
  protected:
    OperatorThirdDayJogLoop() { standAtTheStart(); }
    // X and Y at kJogStart, the moves counted from here.
    void standAtTheStart() {
        for (int axis : {kAxisX, kAxisY}) {
            QorControlAxis& a = *c().axes[axis];
            a.minLimit = 0;
            a.maxLimit = 1000;
            a.stepDistance = kJogStep;
            a.position = std::llround(kJogStart / kJogStep);
            m().setDrivePosition(a.drive, a.position);
        }
        firstTick_ = m().ticks().size();
    }
    // The axes' moves since the fixture was made: "X+2 Y+1", whole millimetres of one axis after
    // another.
    std::string axisRuns() {
        const size_t x = size_t(c().axes[kAxisX]->drive), y = size_t(c().axes[kAxisY]->drive);
        std::vector<std::pair<char, double>> runs;
        for (size_t i = firstTick_; i < m().ticks().size(); ++i) {
            for (const auto& [letter, drive] : {std::pair<char, size_t>{'X', x}, {'Y', y}}) {
                const double moved = m().ticks()[i].at(drive) * kJogStep;
                if (moved == 0) {
                    continue;
                }
                if (runs.empty() || runs.back().first != letter || (runs.back().second > 0) != (moved > 0)) {
                    runs.push_back({letter, 0});
                }
                runs.back().second += moved;
            }
        }
        std::string text;
        for (const auto& [letter, mm] : runs) {
            text += (text.empty() ? "" : " ") + std::string(1, letter) + (mm > 0 ? "+" : "-") +
                    std::to_string(std::lround(std::fabs(mm)));
        }
        return text;
    }
    double moved(int axis) { return double(m().drivePosition(c().axes[axis]->drive)) * kJogStep - kJogStart; }
};

TEST_F(OperatorThirdDayJogLoop, EachStepPressKeepsItsOwnDirection) {
    const struct {
        const char* presses;  // R, L, U, D: X+, X-, Y+, Y- steps of 1 mm
        double x, y;          // mm moved
        const char* runs;
    } cases[] = {
        {"RRU", 2, 1, "X+2 Y+1"},
        {"RUR", 2, 1, "X+1 Y+1 X+1"},
        {"LLD", -2, -1, "X-2 Y-1"},
    };
    const auto pressOf = [](char key) {
        PathPoint press = restingPathPoint();
        press.x = key == 'R' ? 1 : key == 'L' ? -1 : 0;
        press.y = key == 'U' ? 1 : key == 'D' ? -1 : 0;
        press.f = 1;
        press.s = 0;
        return press;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        standAtTheStart();
        for (int i = 0; c.presses[i]; ++i) {
            const PathPoint press = pressOf(c.presses[i]);
            clock.after(5 + 40 * i, [this, press] { this->c().commandJog(press); });
        }
        jogUntil(20000);
        EXPECT_NEAR(moved(kAxisX), c.x, kJogStep / 2);
        EXPECT_NEAR(moved(kAxisY), c.y, kJogStep / 2);
        EXPECT_EQ(axisRuns(), c.runs);
        EXPECT_TRUE(this->c().jogSteps.empty());
    }
}

// Whatever forgets the steps waiting today still does: a command without a step drops them, so only
// the step under way ends.
TEST_F(OperatorThirdDayJogLoop, ACommandWithoutAStepDropsTheStepsWaiting) {
    PathPoint press = restingPathPoint();
    press.y = 1;
    press.f = 1;
    press.s = 0;
    for (int i = 0; i < 3; ++i) {
        clock.after(5 + i, [this, press] { c().commandJog(press); });
    }
    clock.after(20, [this] { c().commandJog(restingPathPoint()); });
    jogUntil(20000);
    EXPECT_NEAR(moved(kAxisY), 1, kJogStep / 2);
    EXPECT_EQ(axisRuns(), "Y+1");
}

// The queue is short: presses past its room while the steps before them wait are dropped.
TEST_F(OperatorThirdDayJogLoop, PressesPastTheQueuesRoomAreDropped) {
    PathPoint press = restingPathPoint();
    press.x = 1;
    press.f = 1;
    press.s = 0;
    clock.after(5, [this, press] {
        for (int i = 0; i < JogStepQueue::kCapacity + 2; ++i) {
            c().commandJog(press);
        }
    });
    jogUntil(40000);
    EXPECT_NEAR(moved(kAxisX), JogStepQueue::kCapacity, kJogStep / 2);
}

TEST_F(ControllerJog, AStepIsSixteenBatchesOrFourOfEqualTicks) {
    struct Case {
        int driverType;
        double length;
        size_t ticks;
    };
    const Case cases[] = {{3, 1, 16 * 16}, {4, 1, 16 * 18}, {3, 0.1, 4 * 16}, {4, 0.1, 4 * 18}};
    watchCommands();
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "driver_type " << row.driverType << ", step " << row.length);
        prefs->driver_type = row.driverType;
        useStep(1e-6);
        jogX(row.length);
        const std::vector<double> moving = movingXTicks();
        EXPECT_EQ(moving.size(), row.ticks);
        const double each = row.length / double(row.ticks);
        EXPECT_TRUE(std::all_of(moving.begin(), moving.end(),
                                [&](double v) { return std::fabs(v - each) <= 1.5e-6; }));
        EXPECT_NEAR(xMoved(), row.length, 1e-6);
    }
}

TEST_F(ControllerJog, NearALimitNoTickExceedsTheSlowDown) {
    c().axes[kAxisX]->maxLimit = kJogStart + 2.5;
    jogX(1);
    EXPECT_LE(largestXTick(), 0.012 + kJogStep / 2);
    EXPECT_GT(xMoved(), 0.9);
}

TEST_F(ControllerJog, AReleasedButtonRampsDownFromTopSpeedThenDrains) {
    watchCommands();
    useStep(1e-6);
    pressX(5, kHeld, 2);
    releaseAt(2000);
    EXPECT_EQ(jogUntil(3000), 1);  // no hang: the release is seen, the jog ends on request

    const std::vector<double> x = g_commandedX;
    const auto top = std::max_element(x.begin(), x.end());
    ASSERT_NE(top, x.end());
    EXPECT_NEAR(*top, 0.04, 1.5e-6);
    const auto lastTop = std::find_if(std::make_reverse_iterator(x.end()), std::make_reverse_iterator(top),
                                      [&](double v) { return v == *top; });
    std::vector<double> ramp(lastTop.base(), x.end());
    ramp.erase(std::find(ramp.begin(), ramp.end(), 0.0), ramp.end());
    // 0.04 - n x 0.0008/3 while above 0.0006: 148 ticks, the last at 0.00053.
    ASSERT_EQ(ramp.size(), 148u);
    for (size_t n = 0; n < ramp.size(); ++n) {
        EXPECT_NEAR(ramp[n], *top - double(n + 1) * 0.0008 / 3, 1.5e-6) << "tick " << n;
    }
    EXPECT_LE(ramp.back(), 0.0006);
    EXPECT_FALSE(c().jogging);
    // Then the queue is flushed and emptied before anything else reaches the machine (the filter's
    // drain pushes ticks that no longer move X, and flushes as well).
    const std::vector<double> ticks = driveXTicks();
    std::vector<testsupport::RecordedCall> motion;
    for (const testsupport::RecordedCall& call : m().calls()) {
        const bool tick = call.call == DriverCall::MotionTick;
        if (tick && ticks.at(call.number - firstTick_) != 0) {
            motion.clear();
        } else if (!tick && call.call != DriverCall::PulseStep && call.call != DriverCall::SetDirectionLine) {
            motion.push_back(call);
        }
    }
    const testsupport::RecordedCall flush{DriverCall::FlushMotion, 0, 1};
    const auto waited =
        std::find_if(motion.begin(), motion.end(), [&](const auto& call) { return !(call == flush); });
    ASSERT_NE(waited, motion.begin());
    ASSERT_NE(waited, motion.end());
    EXPECT_EQ(*waited, (testsupport::RecordedCall{DriverCall::WaitQueueLevel, 0, 0}));
}

TEST_F(ControllerJog, AHeldButtonKeepsTheQueueAShortWayAhead) {
    threeAxisMode();
    pressX(5, kHeld, 2);
    int deepest = 0;
    for (double at : {300.0, 700.0, 1100.0, 1500.0}) {
        clock.after(at, [&] {
            m().advance();
            deepest = std::max(deepest, m().queueLevel());
        });
    }
    jogUntil(1600);
    EXPECT_GT(deepest, 0);
    EXPECT_LE(deepest, 240 + 6 * 18);
    EXPECT_EQ(m().queueLevel(), 0);
}

TEST_F(ControllerJog, AccelerationModes) {
    struct Case {
        int mode;
        int batch;  // 1 = the first
        double perTick;
    };
    const Case cases[] = {
        {1, 10, 0.0008}, {1, 60, 0.0008},               // constant speed
        {2, 1, 0.0008},  {2, 10, 0.0008 + 9 * 0.0004},  // from the start
        {0, 51, 0.0008}, {0, 52, 0.0008 + 0.0004},      // after 50 batches
    };
    watchCommands();
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", batch " << row.batch);
        useStep(1e-6);
        pressX(5, kHeld, row.mode);
        releaseAt(1000);
        jogUntil(1500);
        const std::vector<double> moving = movingXTicks();
        const size_t at = size_t(row.batch - 1) * 18;
        ASSERT_GT(moving.size(), at + 17);
        EXPECT_NEAR(moving[at], row.perTick, 1.5e-6);
        EXPECT_NEAR(moving[at + 17], row.perTick, 1.5e-6);
    }
}

TEST_F(ControllerJog, AHeldButtonAfterAStepMovesAtOnce) {
    threeAxisMode();
    pressX(5, 1);
    pressX(1000, kHeld, 1);
    releaseAt(1500);
    jogUntil(2000);
    EXPECT_GT(xMoved(), 1.1);
}

TEST_F(ControllerJog, SlowJogGoesAtAFifthWithTheStepDistanceRestored) {
    watchCommands();
    QorControlAxis& x = *c().axes[kAxisX];
    x.turnDistance = 1;
    x.turnSteps = 200;
    x.microsteps = 50;  // 1e-4 mm a step
    c().maxDiameterSpeed = 100;
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow);
        c().slowJog = slow;
        useStep(kJogStep);
        pressX(5, kHeld, 2);
        releaseAt(1500);
        jogUntil(2000);
        const double cap = 100 / (slow ? 5.0 : 1.0) / (5 * 1220.7);
        const std::vector<double> moving = movingXTicks();
        EXPECT_GT(std::count_if(moving.begin(), moving.end(),
                                [&](double v) { return std::fabs(v - cap) < kJogStep; }),
                  500);
        EXPECT_LT(*std::max_element(moving.begin(), moving.end()), cap + 0.0004);
        EXPECT_EQ(x.stepDistance, kJogStep);
    }
    c().slowJog = true;
    useStep(2 * kJogStep);  // a homing fine tuning left another step distance
    jogUntil(10);
    EXPECT_EQ(x.stepDistance, kJogStep);
}

TEST_F(ControllerJog, RotationStepFollowsTheRelativeRotarySpeed) {
    const std::pair<double, double> cases[] = {{1, 45},    {0.75, 45}, {0.6, 90},  {0.5, 90},
                                               {0.3, 180}, {0.1, 180}, {0.05, 360}};
    for (const auto& [relativeSpeed, rotation] : cases) {
        c().homeRotRelSpeed = relativeSpeed;
        jogUntil(10);
        EXPECT_EQ(c().jogRotationStep, rotation) << relativeSpeed;
    }
}

// The correction stands for jogging about the tool centre point: Y follows X.
void yFollowsX(PathPoint& position, PathPoint& increment) {
    position.y += increment.x;
    increment.y = increment.x;
}
void throwsYOut(PathPoint& position, PathPoint&) {
    position.y = -1;
}

TEST_F(ControllerJog, TheCorrectionChangesEachTickOrCancelsItOutsideTheLimits) {
    struct Case {
        JogCorrection correction;
        double x, y;
    };
    const Case cases[] = {{nullptr, 1, 0}, {yFollowsX, 1, 1}, {throwsYOut, 0, 0}};
    c().splineInterpolator = false;
    QorControlAxis& y = *c().axes[kAxisY];
    y.stepDistance = kJogStep;
    y.minLimit = 0;
    y.maxLimit = 1000;
    for (const Case& row : cases) {
        y.position = std::llround(kJogStart / kJogStep);
        m().setDrivePosition(y.drive, y.position);
        useStep(kJogStep);
        g_jog_correction = row.correction;
        jogX(1);
        EXPECT_NEAR(xMoved(), row.x, kJogStep / 2);
        EXPECT_NEAR(double(m().drivePosition(y.drive)) * kJogStep - kJogStart, row.y, kJogStep / 2);
    }
}

TEST_F(ControllerJog, APlcAxisRequestTakesTheButtonsAway) {
    changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.axis = '0'; });
    jogX(1);
    EXPECT_EQ(xMoved(), 0);

    // Taken from a held button mid-move: the axis slows down and stays.
    changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.axis = '1'; });
    useStep(kJogStep);
    pressX(5, kHeld, 2);
    clock.after(1000, [this] { changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.axis = '0'; }); });
    double standing = 0;
    clock.after(1500, [&] { standing = xMoved(); });
    jogUntil(2500);
    EXPECT_GT(standing, 1);
    EXPECT_EQ(xMoved(), standing);
    EXPECT_EQ(c().lastCommandedPoint.x, 0);
}

TEST_F(ControllerJog, ARefusedTrajectoryStopsTheJog) {
    setPlcTrajectoryHook(refusingHook);
    EXPECT_NE(jogX(1), 0);
    EXPECT_EQ(*g_status_message.get(), "Invalid JOG trajectory");
    EXPECT_FALSE(c().jogging);
}

}  // namespace
