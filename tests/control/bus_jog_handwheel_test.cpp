// The handwheel jog on the simulated QorBUS machine: the PLC's axis request names X and a drive
// register whose count an event turns, as the handwheel would between two turns of the loop.
#include "control/controller_feed.h"
#include "control/jog_correction.h"
#include "tests/control/stop_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using stoptest::changeAxisRequest;
using stoptest::StopTest;

constexpr double kWheelStep = 1e-4;  // mm per drive step
constexpr double kWheelStart = 500;  // mm
constexpr int kWheel = 7;            // the handwheel's drive register

std::vector<double> g_xIncrements;  // those that move
std::vector<double> g_xTicks;       // all

// Stands in for the operator's correction to see every tick's increment, changing nothing.
void recordIncrement(PathPoint&, PathPoint& increment) {
    g_xTicks.push_back(increment.x);
    if (increment.x != 0) {
        g_xIncrements.push_back(increment.x);
    }
}

class ControllerJogHandwheel : public StopTest {
  protected:
    ControllerJogHandwheel() {
        QorControlAxis& x = *c().axes[kAxisX];
        x.stepDistance = kWheelStep;
        x.minLimit = 0;
        x.maxLimit = 1000;
        c().splineInterpolator = false;
        c().plcAxisRequest.store(PlcAxisRequest{'X', kWheel, 0.01, -1, -1});
        g_xIncrements.clear();
        g_xTicks.clear();
        g_jog_correction = recordIncrement;
    }
    ~ControllerJogHandwheel() override { g_jog_correction = nullptr; }

    void restart() {
        QorControlAxis& x = *c().axes[kAxisX];
        x.position = std::llround(kWheelStart / kWheelStep);
        m().setDrivePosition(x.drive, x.position);
        g_xIncrements.clear();
        g_xTicks.clear();
    }
    // The wheel stands at from, turns to to at 20 ms; the jog ends at 100 ms.
    void turnWheel(int from, int to) {
        restart();
        m().scriptRegister(kWheel, {from});
        clock.after(20, [this, to] { m().scriptRegister(kWheel, {to}); });
        jogUntil(100);
    }
    int jogUntil(double endMs) {
        clock.after(endMs, [this] { c().manualStopRequested = true; });
        return c().jog();
    }
    double xMoved() { return double(m().drivePosition(c().axes[kAxisX]->drive)) * kWheelStep - kWheelStart; }
};

TEST_F(ControllerJogHandwheel, ATurnMovesItsCountsOverTwentyFourTicksWithinBounds) {
    struct Case {
        int from, to;
        double value;  // mm a count
        double moved;  // mm
    };
    const Case cases[] = {
        {1000, 1020, 0.01, 0.2},
        {1000, 900, 0.01, -0.5},  // at most 50 counts a turn
        {1000, 1100, 0.01, 0.5},
        {65500, 64, 0.01, 0.5},                               // the counter wrapped up
        {10, 65530, 0.01, -0.16},                             // and down
        {1000, 1100, 0.1, 24 * 41.666666666666664 / 1220.7},  // at most the top speed
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to << " x " << row.value);
        changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.value = row.value; });
        turnWheel(row.from, row.to);
        EXPECT_NEAR(xMoved(), row.moved, kWheelStep / 2);
        ASSERT_EQ(g_xIncrements.size(), 24u);
        for (double increment : g_xIncrements) {
            EXPECT_NEAR(increment, row.moved / 24, 1e-12);
        }
        EXPECT_FALSE(c().jogging);
    }
}

TEST_F(ControllerJogHandwheel, ButtonsStepTwelveCountsATurn) {
    struct Case {
        int minus, plus;
        std::vector<unsigned> inputsOn;
        double perTick;  // mm
    };
    const double twelve = 12 * 0.01 / 24;
    const Case cases[] = {
        {5, 6, {5}, -twelve},
        {5, 6, {6}, twelve},
        {2005, 6, {5}, 0},       // from 2000 on a button is pressed when its input is off
        {2005, 6, {}, -twelve},  // so here minus is pressed
        {1005, 1006, {6}, twelve},
        {5, 6, {5, 6}, 0},  // both cancel out
        {5, 5, {5}, 0},     // one input for both is no buttons
        {5, -1, {5}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.minus << ", " << row.plus);
        for (unsigned input : {5u, 6u}) {
            m().setInput(input, std::count(row.inputsOn.begin(), row.inputsOn.end(), input) > 0);
        }
        changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.param1 = row.minus; });
        changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.param2 = row.plus; });
        turnWheel(1000, 1000);
        if (row.perTick == 0) {
            EXPECT_TRUE(g_xIncrements.empty());
            continue;
        }
        ASSERT_FALSE(g_xIncrements.empty());
        EXPECT_TRUE(std::all_of(g_xIncrements.begin(), g_xIncrements.end(),
                                [&](double v) { return std::fabs(v - row.perTick) < 1e-12; }));
        EXPECT_NEAR(xMoved(), row.perTick * double(g_xIncrements.size()), kWheelStep / 2);
    }
}

// Inputs from 300 on are slow to read: the minus button is looked at every fourth turn, and a press
// counts for that turn and the next.
TEST_F(ControllerJogHandwheel, ASlowButtonIsSampledEveryFourthTurnAndHeldForTwo) {
    // Input 300, pressed when off: the machine has none, so off.
    changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.param1 = 2300; });
    changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.param2 = 6; });
    turnWheel(1000, 1000);
    ASSERT_GE(g_xTicks.size(), 8u * 24);
    const double minus = -12 * 0.01 / 24;
    for (size_t turn = 0; turn < 8; ++turn) {
        const double expected = turn % 4 < 2 ? minus : 0;
        for (size_t t = 0; t < 24; ++t) {
            ASSERT_NEAR(g_xTicks[turn * 24 + t], expected, 1e-12) << "turn " << turn;
        }
    }
}

TEST_F(ControllerJogHandwheel, ADistanceThatIsNoNumberMovesNothing) {
    for (double value : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.value = value; });
        turnWheel(1000, 1040);
        EXPECT_EQ(xMoved(), 0) << value;
        EXPECT_TRUE(g_xIncrements.empty());
    }
}

TEST_F(ControllerJogHandwheel, ADriverFaultEndsItWithoutHanging) {
    restart();
    m().scriptRegister(kWheel, {1000});
    clock.after(30, [this] { m().setFault("drive fault"); });
    const int64_t start = clock.current();
    jogUntil(5000);  // only reached if the fault were missed
    EXPECT_LT(clock.millisecondsSince(start), 1000);
    EXPECT_FALSE(c().jogging);
}

TEST_F(ControllerJogHandwheel, WhenThePlcLetsGoTheButtonsJogAgain) {
    restart();
    m().scriptRegister(kWheel, {1000});
    clock.after(20, [this] { m().scriptRegister(kWheel, {1010}); });
    clock.after(50, [this] { changeAxisRequest(c(), [&](PlcAxisRequest& r) { r.axis = '1'; }); });
    clock.after(60, [this] {
        c().lastCommandedPoint.x = 1;
        c().lastCommandedPoint.f = 1;
    });
    jogUntil(2000);
    EXPECT_NEAR(xMoved(), 0.1 + 1, kWheelStep / 2);
}

}  // namespace
