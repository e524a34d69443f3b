// The planners' speed limits and look-ahead: the radius law, resonance bands, stop speeds, the two
// passes with their factors and the torque table, smoothing, corners and the spindle forecast.
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using testsupport::FeedHarness;

// A torque table whose factor gives every axis speed above row 1 the closed-form gain.
void flattenTorqueTable(QorControlAxis& axis, double rowOneSpeed) {
    // Above row 1 torqueFactor scales the table's factor by rowOneSpeed / v. With this factor that
    // leaves stepDistance / v, the time of one step, as v dv = a ds needs.
    const double factor = axis.stepDistance / rowOneSpeed;
    for (int row = 0; row < QorControlAxis::kTorqueRows - 1; ++row) {
        axis.speedTorqueTable[row] = {row * rowOneSpeed, factor};
    }
    // The last row reaches the largest double, so no finite speed lies past the end of the table.
    axis.speedTorqueTable[QorControlAxis::kTorqueRows - 1] = {std::numeric_limits<double>::max(), factor};
}

// Spaces n points evenly from 0 to length. n must be at least 2, since n - 1 divides.
std::vector<point3d> alongX(int n, double length) {
    std::vector<point3d> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({length * i / (n - 1), 0, 0});
    }
    return points;
}

class SpeedProfile : public ::testing::Test {
  protected:
    SpeedProfile() : c(h.controller()), x(*c.axes[kAxisX]) {
        c.minDiameter = 1;
        c.maxDiameter = 100;
        c.minDiameterSpeed = 10;
        c.curvatureMode = 1;
        c.startSpeed = c.stopSpeed = c.rapidsStartSpeed = c.rapidsStopSpeed = 1;
        c.minSpeed = 0;
        x.maxSpeed = 1e6;
        // Equal bounds leave the band empty until a test sets its own.
        x.resonanceLow = x.resonanceHigh = 0;
    }

    // The middle point's speed of a three-point spline along X with curvature 1 / radius.
    double middleSpeed(double radius, double v, bool work = true) {
        std::vector<SplineCubic> cx(3), cy(3), cz(3);
        for (SplineCubic& s : cx) {
            s.c1 = 1;
        }
        // With x' = 1 the curvature is y'' = 2 * c2, so radius 25 needs c2 = 0.02. A radius of 0
        // stands for a straight line.
        cy[1].c2 = radius > 0 ? 0.5 / radius : 0;
        const std::vector<point3d> points = alongX(3, 2);
        return c.curvatureSpeeds(3, points.data(), cx.data(), cy.data(), cz.data(), v, work)[1];
    }

    // h must stay declared before c and x: members are initialised in this order, and both
    // references point into its controller.
    FeedHarness h;
    QorControlFeed& c;
    QorControlAxis& x;
};

TEST_F(SpeedProfile, CurvatureLawBandsAndStopSpeed) {
    EXPECT_NEAR(middleSpeed(25, 100), (25 - 1) * 90.0 / 99 + 10, 1e-9) << "linear law";
    c.curvatureMode = 2;
    // The root of the radius is scaled between the roots of 1 and 100: 4 * 90 / 9 + 10 = 50,
    // against about 31.8 by the linear law.
    EXPECT_NEAR(middleSpeed(25, 100), (5 - 1) * 90.0 / 9 + 10, 1e-9) << "square-root law is faster";
    EXPECT_EQ(middleSpeed(0, 100), 100) << "straight part keeps v";
    x.maxSpeed = 40;
    EXPECT_EQ(middleSpeed(0, 100), 40) << "axis speed";
    x.resonanceLow = 10;
    x.resonanceHigh = 20;
    // 15 lies inside the band from 10 to 20 and is moved below its lower bound, not up past the
    // upper one.
    EXPECT_NEAR(middleSpeed(0, 15), 10 - x.turnDistance / 60, 1e-12) << "resonance band";

    c.stopSpeed = 50;
    std::vector<SplineCubic> none(3);
    const std::vector<point3d> points = alongX(3, 2);
    EXPECT_EQ(c.curvatureSpeeds(3, points.data(), none.data(), none.data(), none.data(), 20, true)[2], 50)
        << "the last point takes the stop speed above v";
}

TEST_F(SpeedProfile, TwoPointsRunTheForwardPassOnly) {
    const std::vector<point3d> points = alongX(2, 1);
    double speeds[2] = {1000, 0};
    c.minSpeed = 3;
    c.applySpeedProfile(2, points.data(), nullptr, speeds, false);
    // The start keeps 1000 although the end is at 3, so no braking pass has lowered it.
    EXPECT_EQ(speeds[0], 1000);
    EXPECT_EQ(speeds[1], 3) << "the floor of the forward pass";
}

// Flat torque table: the passes follow the closed form of constant acceleration and braking, with
// each case's factors and the tool's limit.
TEST_F(SpeedProfile, FlatTableFollowsTheClosedForm) {
    struct Case {
        const char* what;
        bool conservative;
        int tool;
        double accFactor, brakeFactor, toolLimit;
    };
    const Case cases[] = {
        {"rapid factors, no tool limit", false, 1, 0.96, 0.95, 100},
        {"conservative factors", true, 0, 0.86, 0.85, 1e9},
        {"conservative with the tool's limit", true, 1, 0.86, 0.85, 1000},
    };
    // Both end speeds lie above row 1. Below it the gain no longer falls with the speed, and the
    // closed form would not hold.
    const double rowOne = 20, v0 = 40, ve = 30, v = 300, length = 40;
    flattenTorqueTable(x, rowOne);
    const int n = 81;
    const std::vector<point3d> points = alongX(n, length);
    for (const Case& k : cases) {
        c.currentTool = k.tool;
        // The limit goes into slot 1 even when tool 0 is current, so the second case must come out
        // unlimited.
        c.tools[1].accLimit = k.toolLimit;
        std::vector<double> speeds(n, v);
        speeds.front() = v0;
        speeds.back() = ve;
        c.applySpeedProfile(n, points.data(), nullptr, speeds.data(), k.conservative);
        const double limit = k.conservative ? std::min(k.toolLimit, 1e9) : 1e9;
        const double a = std::min(k.accFactor * x.maxAcceleration, limit);
        const double b = std::min(k.brakeFactor * x.maxDeceleration, limit);
        for (int i = 1; i < n - 1; ++i) {
            const double s = points[i].x;
            // The lowest of cruise, acceleration from the start and braking toward the end wins.
            // An acceleration of 1000 gives sqrt(1600 + 20000), about 147, at s = 10.
            const double expected =
                std::min({v, std::sqrt(v0 * v0 + 2 * a * s), std::sqrt(ve * ve + 2 * b * (length - s))});
            // The tolerance is relative because the passes advance in finite steps, while the
            // formula is continuous.
            EXPECT_NEAR(speeds[i], expected, 0.02 * expected) << k.what << " at " << s;
        }
    }
}

TEST_F(SpeedProfile, TorqueTableLookup) {
    flattenTorqueTable(x, 20);
    const double f = x.speedTorqueTable[1].factor;
    EXPECT_EQ(x.torqueFactor(5), f) << "below row 1 gains as at row 1";
    EXPECT_NEAR(x.torqueFactor(40), f * 20 / 40, 1e-15) << "above it the gain falls with the speed";
    x.speedTorqueTable[2] = {20, 7};  // a row of the same speed as row 1
    x.speedTorqueTable[3] = {60, 4};
    EXPECT_EQ(x.torqueFactor(20), f);
    // 40 is halfway from 20 to 60, so the factor is 5.5, then halved by 20 / 40 to 2.75.
    // Interpolating between the equal rows would divide by zero.
    EXPECT_NEAR(x.torqueFactor(40), (7 + (4 - 7) * 0.5) * 20 / 40, 1e-12) << "equal rows skipped";
}

TEST_F(SpeedProfile, SmoothingPullsTowardTheNeighbours) {
    const std::vector<point3d> points = alongX(3, 2);
    // At a minimum of 10 the peak falls to 20, the mean of the three speeds. At 40 and 50 it falls
    // only to 30, which may lie below the minimum.
    for (const auto& [minimumSpeed, expected] : {std::pair<double, double>{10, 20}, {40, 30}, {50, 30}}) {
        c.minDiameterSpeed = minimumSpeed;
        double speeds[3] = {10, 40, 10};
        c.smoothSpeeds(3, points.data(), speeds);
        EXPECT_DOUBLE_EQ(speeds[1], expected) << minimumSpeed;
    }
}

TEST_F(SpeedProfile, CornerSpeedAndSpindleForecast) {
    c.cosMinEdgeAngle = 0.5;
    c.maxDiameterSpeed = 100;
    const double turn = 30 * M_PI / 180;
    PathPoint path[3];
    path[1].x = 10;
    path[2].x = 10 + 10 * std::cos(turn);
    path[2].y = 10 * std::sin(turn);
    c.limitCornerSpeeds(3, path);
    const double radius = 1.1 * 20 / turn;
    // The square-root law applies here although the fixture sets curvatureMode to 1. The two legs
    // of 10 and the 30 degree turn give a radius of about 42 and a speed of about 64.8.
    EXPECT_NEAR(path[1].f, (std::sqrt(radius) - 1) * 90 / 9 + 10, 1e-9);
    EXPECT_EQ(path[0].f, 10000);

    IntensityChannel& channel = c.intensityChannels[c.intensityChannel];
    channel.current = 2;
    channel.currentRate = 0.05;
    c.workingAccTime = 100;
    const double expected = 2 + 0.02 * (33 + c.driver->getBufferMode() * 208.896);
    EXPECT_NEAR(c.forecastSpindleCurrent(), expected, 1e-12);
    // The forecast also changes the channel: the rate of 0.05 is cut to 0.02 and stored, and the
    // expected current above already uses the cut rate.
    EXPECT_EQ(channel.currentRate, 0.02);
}

}  // namespace
