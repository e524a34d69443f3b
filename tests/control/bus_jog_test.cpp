// The bus-drive jog on the simulated QorBUS-UDP machine: the operator's jog command and the PLC's
// axis request are written by events on the clock, as the jog dialog's thread would.
#include "control/controller_feed.h"
#include "control/plc_host.h"
#include "control/status_message.h"
#include "tests/control/stop_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using stoptest::StopTest;

constexpr double kStep = 1e-4;  // mm per drive step
constexpr double kStart = 500;  // mm

bool refuseAll(int, const point3d*, const void*, int, bool, int, const point3d*) {
    return false;
}

class ControllerJog : public StopTest {
  protected:
    ControllerJog() {
        QorControlAxis& x = *c().axes[kAxisX];
        x.stepDistance = kStep;
        x.minLimit = 0;
        x.maxLimit = 1000;
        x.position = int64_t(kStart / kStep);
        m().setDrivePosition(x.drive, x.position);
        c().maxDiameterSpeed = 1000;
        c().plcAxisRequest = PlcAxisRequest{'1', 0, 0, -1, -1};
    }
    ~ControllerJog() override { setPlcTrajectoryHook(nullptr); }

    // Presses X+ at 5 ms with step length f and ends the jog at endMs.
    int jogX(double f, double endMs = 3000) {
        clock.after(5, [this, f] {
            c().lastCommandedPoint.x = 1;
            c().lastCommandedPoint.f = f;
        });
        clock.after(endMs, [this] { c().manualStopRequested = true; });
        return c().jog();
    }
    double xMoved() { return double(m().drivePosition(c().axes[kAxisX]->drive)) * kStep - kStart; }
    int largestXTick() {
        int largest = 0;
        for (const std::vector<int>& tick : m().ticks()) {
            largest = std::max(largest, std::abs(tick.at(size_t(c().axes[kAxisX]->drive))));
        }
        return largest;
    }
};

TEST_F(ControllerJog, AOneMillimetreStepMovesExactlyOneMillimetre) {
    for (bool spline : {true, false}) {
        SCOPED_TRACE(spline);
        c().splineInterpolator = spline;
        c().axes[kAxisX]->position = int64_t(kStart / kStep);
        m().setDrivePosition(c().axes[kAxisX]->drive, c().axes[kAxisX]->position);
        c().manualStopRequested = false;
        jogX(1);
        EXPECT_NEAR(xMoved(), 1.0, kStep / 2);
        EXPECT_FALSE(c().jogging);
    }
}

TEST_F(ControllerJog, OnTheSerialBusAStepIsSixteenTicksABatch) {
    prefs->driver_type = 3;
    jogX(1);
    EXPECT_NEAR(xMoved(), 1.0, kStep / 2);
}

TEST_F(ControllerJog, NearALimitNoTickExceedsTheSlowDown) {
    c().axes[kAxisX]->maxLimit = kStart + 2.5;
    jogX(1);
    EXPECT_LE(largestXTick(), int(std::lround(0.012 / kStep)));
    EXPECT_GT(xMoved(), 0.9);
}

TEST_F(ControllerJog, APlcAxisRequestTakesTheButtonsAway) {
    c().plcAxisRequest.axis = '0';
    jogX(1);
    EXPECT_EQ(xMoved(), 0);
}

TEST_F(ControllerJog, ARefusedTrajectoryStopsTheJog) {
    setPlcTrajectoryHook(refuseAll);
    EXPECT_NE(jogX(1), 0);
    EXPECT_EQ(*g_status_message.get(), "Invalid JOG trajectory");
    EXPECT_FALSE(c().jogging);
}

}  // namespace
