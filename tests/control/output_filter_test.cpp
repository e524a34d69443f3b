// The moving-average output filter and the soft-PLC correction steps: ring sizes, drains at edges
// and curves, the running mean against a reference, and commands that arrive without a window.
#include "control/controller.h"
#include "tests/control/controller_fixture.h"
#include "tests/support/drivers/recording_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// A controller that keeps the filter's outputs instead of moving.
class FilterProbe : public QorControl {
  public:
    using QorControl::QorControl;
    // Returning true tells the filter that the sample was taken, so drains run to their end.
    bool outputSample6D(const PathPoint& sample) override {
        outputs.push_back(sample);
        return true;
    }
    std::vector<PathPoint> outputs;
};

// The filter is fed differences from the previous point, not positions, so an axis left at 0
// stands still.
PathPoint increment(double x, double y = 0, double f = 100) {
    PathPoint p{};
    p.x = x;
    p.y = y;
    p.z = p.a = p.b = p.c = 0;
    p.f = f;
    p.s = 0;
    return p;
}

class OutputFilter : public testsupport::ControllerTest {
  protected:
    // A controller over a driver of the given tick rate, reset at the origin.
    void build(double tickRate) {
        // Each call replaces the probe, so a test can build once per case. The driver goes in
        // before the reset because its tick rate sizes the ring.
        probe = std::make_unique<FilterProbe>(*prefs, false);
        testsupport::RecordingDriverOptions options;
        options.tickRate = tickRate;
        probe->driver = std::make_unique<testsupport::RecordingDriver>(options);
        // The reset below starts the output from the axes' positions, so these must be zero first.
        for (QorControlAxis* axis : probe->axes) {
            axis->position = 0;
        }
        // A window of -1 is the reset command, not a length.
        ASSERT_TRUE(probe->outputFiltered(-1, restingPathPoint()));
    }
    // Pushes count increments of dx in X with the window; returns the commanded X after them.
    double push(int count, double dx, double window = 50) {
        // The sum in commanded carries on from call to call and build() leaves it alone; a test
        // that builds again and compares positions has to zero it.
        for (int i = 0; i < count; ++i) {
            commanded += dx;
            EXPECT_TRUE(probe->outputFiltered(window, increment(dx)));
        }
        return commanded;
    }
    double outputX() const { return probe->filter.output.x; }

    std::unique_ptr<FilterProbe> probe;
    double commanded = 0;
};

TEST_F(OutputFilter, RingHoldsTheTicksOfOneWindow) {
    struct Case {
        double tickRate, window;
        size_t slots;
    };
    // The slots are the tick rate times the window in ms, cut to a whole number: 1220.7 x 0.05 =
    // 61.03 gives 61 and 500 x 0.005 = 2.5 gives 2. A result below one, 0.25, still gets one slot,
    // and a tick rate of 0 falls back to 100.
    for (const Case& c : {Case{1220.7, 50, 61}, Case{500, 5, 2}, Case{500, 0.5, 1}, Case{0, 50, 100}}) {
        build(c.tickRate);
        push(1, 0.1, c.window);
        EXPECT_EQ(probe->filter.ring.size(), c.slots) << c.tickRate << " " << c.window;
        EXPECT_TRUE(std::isfinite(outputX()));
    }
}

TEST_F(OutputFilter, EdgeDrainsItsShareOfAWindow) {
    struct Case {
        int precision;
        size_t pushes;
    };
    // The drain is the precision's percentage of the 61 slots, cut to a whole number: 50 percent
    // of 61 is 30.5, so 30 pushes.
    for (const Case& c : {Case{100, 61}, Case{50, 30}, Case{0, 0}}) {
        build(1220.7);
        commanded = 0;
        probe->edgeBlendPrecision = c.precision;
        // Eighty pushes are more than the 61 slots, so the ring holds nothing but motion when the
        // edge arrives.
        const double corner = push(80, 0.05);
        const size_t before = probe->outputs.size();
        ASSERT_TRUE(probe->outputFiltered(1, restingPathPoint()));
        EXPECT_EQ(probe->outputs.size() - before, c.pushes) << c.precision;
        if (c.precision == 100) {
            // A whole window drained brings the mean right onto the corner; the smaller shares
            // leave it short, so they are not compared.
            EXPECT_NEAR(outputX(), corner, 1e-9);
        }
    }
}

TEST_F(OutputFilter, CurveDrainsAFifthThenUntilWithinTheBlendRadius) {
    build(1220.7);
    probe->curveBlendPrecision = 100;
    // A radius of 0 leaves just the fixed share, a fifth of 61 slots, which is 12.
    probe->curveBlendMaxRadius = 0;
    const double end = push(80, 0.05);
    size_t before = probe->outputs.size();
    ASSERT_TRUE(probe->outputFiltered(2, restingPathPoint()));
    EXPECT_EQ(probe->outputs.size() - before, 12u);

    // At 0.05 mm a tick the mean of 61 positions lags 30 ticks, 1.5 mm. Twelve drained ticks still
    // leave about 0.96 mm, so the drain has to go on to come within 0.2.
    probe->curveBlendMaxRadius = 0.2;
    probe->blendSegmentLength = std::numeric_limits<double>::max();
    const double next = push(80, 0.05);
    PathPoint target = restingPathPoint();
    // For this command the sample carries the end point itself, not an increment.
    target.x = next;
    before = probe->outputs.size();
    ASSERT_TRUE(probe->outputFiltered(2, target));
    const size_t pushed = probe->outputs.size() - before;
    EXPECT_GT(pushed, 12u);
    EXPECT_LE(next - outputX(), 0.2);
    // The sample before the last was still outside the radius, so the drain stopped at the first
    // one inside.
    EXPECT_GT(next - probe->outputs[probe->outputs.size() - 2].x, 0.2);
    EXPECT_GT(end, 0);
}

TEST_F(OutputFilter, OutputIsTheMeanOfTheLastWindowOfCommandedPositions) {
    build(1220.7);
    const size_t n = 61;
    // The fixed seed makes each run the same.
    std::mt19937 random(24);
    std::uniform_real_distribution<double> step(-0.05, 0.05);
    // Filled with zeros, as the filter after its reset behaves as if it had stood at the origin
    // for a whole window.
    std::deque<double> lastX(n, 0.0), lastY(n, 0.0);
    double x = 0, y = 0;
    double worst = 0;
    // The reference adds up its window afresh on each tick, so over 10000 ticks an error building
    // up in the filter's running mean would show.
    for (int i = 0; i < 10000; ++i) {
        const double dx = step(random), dy = step(random);
        x += dx;
        y += dy;
        ASSERT_TRUE(probe->outputFiltered(50, increment(dx, dy)));
        lastX.pop_front();
        lastX.push_back(x);
        lastY.pop_front();
        lastY.push_back(y);
        double meanX = 0, meanY = 0;
        for (size_t k = 0; k < n; ++k) {
            meanX += lastX[k];
            meanY += lastY[k];
        }
        worst = std::max({worst, std::fabs(probe->filter.output.x - meanX / n),
                          std::fabs(probe->filter.output.y - meanY / n)});
    }
    EXPECT_LT(worst, 1e-9);
    // A window of 0 drains the ring fully: the output lands on the last commanded point and the
    // final sample has feed 0.
    ASSERT_TRUE(probe->outputFiltered(0, restingPathPoint()));
    EXPECT_NEAR(probe->filter.output.x, x, 1e-9);
    EXPECT_NEAR(probe->filter.output.y, y, 1e-9);
    EXPECT_EQ(probe->outputs.back().f, 0);
}

// After the -2 command there is no window, so edge, curve and drain commands succeed without a
// sample, and none of them overwrites the stored -2.
TEST_F(OutputFilter, BlendCommandsWithoutAWindowDoNothing) {
    build(500);
    ASSERT_TRUE(probe->outputFiltered(-2, restingPathPoint()));
    EXPECT_TRUE(probe->outputFiltered(1, restingPathPoint()));
    EXPECT_TRUE(probe->outputFiltered(2, restingPathPoint()));
    EXPECT_TRUE(probe->outputFiltered(0, restingPathPoint()));
    EXPECT_TRUE(probe->outputs.empty());
    EXPECT_TRUE(probe->filter.ring.empty());
    EXPECT_EQ(probe->filter.window, -2);
}

TEST_F(OutputFilter, ResetStartsFromTheAxesPositions) {
    build(500);
    probe->axes[kAxisX]->position = 250;
    probe->axes[kAxisX]->stepDistance = 0.01;
    push(3, 0.1, 5);
    // The reset drops the three pushes and takes 250 steps x 0.01 mm = 2.5 mm from the axis.
    // Unlike -2, the -1 is not stored: the window stays 5.
    ASSERT_TRUE(probe->outputFiltered(-1, restingPathPoint()));
    EXPECT_DOUBLE_EQ(outputX(), 2.5);
    EXPECT_EQ(probe->filter.output.f, 10000);
    EXPECT_EQ(probe->currentSpeed, 0);
    EXPECT_EQ(probe->filter.window, 5);
}

TEST(OutputFilterCorrection, ClampedSharesUntilTheRemainderFits) {
    struct Case {
        double target;
        std::vector<double> steps;
    };
    // A cycle moves at most 0.02 mm, so 0.05 goes out as 0.02, 0.02 and 0.01. A target of exactly
    // 0.02 fills the first cycle and needs a second one of 0 before the correction counts as done.
    const Case cases[] = {{0.05, {0.02, 0.02, 0.01}}, {0.02, {0.02, 0}}, {-0.03, {-0.02, -0.01}}};
    for (const Case& c : cases) {
        testsupport::VirtualClock clock;
        testsupport::ScopedPrefs prefs;
        // The rate is global: it is set to the virtual clock's before the controller is built and
        // put back to -1 after each case.
        g_tsc_ticks_per_second = clock.rate();
        QorControl controller(*prefs, true);
        controller.correctionTarget.x = c.target;
        controller.correctionPending = true;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Still pending before each listed step, even the one of 0, and cleared by the last.
            EXPECT_TRUE(controller.correctionPending);
            const PathPoint step = controller.nextCorrectionStep();
            EXPECT_NEAR(step.x, c.steps[i], 1e-12) << c.target << " cycle " << i;
            EXPECT_EQ(step.f, 10000);
        }
        EXPECT_FALSE(controller.correctionPending) << c.target;
        EXPECT_EQ(controller.nextCorrectionStep().x, 0);
        g_tsc_ticks_per_second = -1;
    }
}

}  // namespace
