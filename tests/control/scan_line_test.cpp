// Scan lines on the simulated bus machine: the intensity factor along the line, the tool on for the
// line and left on by a stop, the inputs that make no line, and the motion checker.
#include "tests/control/intensity_line_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using intensityline::kHereX;
using intensityline::kHereY;

constexpr double kLength = 50;
// Only X differs from the start, so the distance covered along the line is simply x - kHereX.
const point3d kEnd{kHereX + kLength, kHereY, 0};

// The values spread evenly over [0, 1], linear between neighbours.
double spread(const std::vector<double>& values, double fraction) {
    // Three values make two equal stretches: for {1, 0.25, 0.75} a fraction of 0.75 gives f = 1.5,
    // halfway from 0.25 to 0.75, so 0.5.
    const double f = fraction * double(values.size() - 1);
    // The cap keeps values[i + 1] in range at the very end: with three values a fraction of 1
    // gives f = 2, i = 1 and a weight of 1, which is the last value. It needs at least two values,
    // as size() - 2 would wrap below that.
    const size_t i = std::min(size_t(f), values.size() - 2);
    return values[i] + (values[i + 1] - values[i]) * (f - double(i));
}

class ControllerScanLine : public intensityline::IntensityLineTest {
  protected:
    ControllerScanLine() {
        c.currentTool = 1;
        c.tools[1].active = true;
    }
};

TEST_F(ControllerScanLine, TheFactorFollowsTheValuesAlongTheLine) {
    const std::vector<double> lists[] = {{0, 1}, {1, 0.25, 0.75}, {0.5, 0.5}};
    for (const std::vector<double>& values : lists) {
        c.scanLine(kEnd, 100, values);
        const std::vector<PathPoint>& samples = h.samples();
        // Without this the loop below could pass by comparing nothing.
        ASSERT_GT(samples.size(), sampleMark + 100);
        for (size_t i = sampleMark; i < samples.size(); ++i) {
            const double fraction = (samples[i].x - kHereX) / kLength;
            EXPECT_NEAR(samples[i].s, spread(values, fraction), 1e-9) << values.size() << " at " << i;
        }
        // The last sample must match the end and the last value exactly; the 1e-9 tolerance is for
        // the samples in between.
        EXPECT_EQ(samples.back().x, kEnd.x);
        EXPECT_EQ(samples.back().s, values.back());
        EXPECT_FALSE(c.toolEnabled);
        moveHere();
    }
}

TEST_F(ControllerScanLine, AStopLeavesTheToolOn) {
    intensityline::StopAt stop(c, 100);
    c.sampleObserver = &stop;
    c.scanLine(kEnd, 100, {0, 1});
    // The first test sees more than 100 ticks for this same end and speed, so exactly 100 shows
    // the line was cut short.
    EXPECT_EQ(newTicks(), 100u);
    EXPECT_TRUE(c.toolEnabled);
}

TEST_F(ControllerScanLine, NoLineWithoutTwoValuesALengthOrASpeed) {
    struct Case {
        const char* what;
        point3d end;
        double speed;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"no values", kEnd, 100, {}},
        {"one value", kEnd, 100, {1}},
        {"zero length", {kHereX, kHereY, 0}, 100, {0, 1}},
        {"no end", {NAN, kHereY, 0}, 100, {0, 1}},
        {"no speed", kEnd, 0, {0, 1}},
    };
    // NAN fails ordered comparisons, so a plain "length <= 0" check would let the "no end" case
    // through. The cases share one sample mark, so a tick from one case would fail the later ones
    // too.
    for (const Case& k : cases) {
        c.scanLine(k.end, k.speed, k.values);
        EXPECT_EQ(newTicks(), 0u) << k.what;
        EXPECT_FALSE(c.toolEnabled) << k.what;
    }
}

TEST_F(ControllerScanLine, TicksKeepTheAxesWithinTheirLimits) {
    const point3d ends[] = {kEnd, {kHereX + 30, kHereY + 40, 5}, {kHereX - 0.5, kHereY + 0.2, 0}};
    // At 1e5 the 50 mm line would be over in half a millisecond, so there the axis limits have to
    // shape the motion, not the asked speed.
    for (double speed : {100.0, 1e5}) {
        for (const point3d& end : ends) {
            c.scanLine(end, speed, {0, 1, 0});
            ASSERT_GT(newTicks(), 0u);
            const testsupport::MotionReport report = judge();
            EXPECT_TRUE(report.passes()) << end.x << " " << end.y << " at " << speed << "\n"
                                         << report.describe();
            moveHere();
        }
    }
}

TEST_F(ControllerScanLine, TheToolsSpeedLimitHolds) {
    c.tools[1].speedLimit = 20;
    c.scanLine(kEnd, 100, {0, 1});
    for (size_t i = sampleMark; i < h.samples().size(); ++i) {
        EXPECT_LE(h.samples()[i].f, 20) << i;
    }
}

}  // namespace
