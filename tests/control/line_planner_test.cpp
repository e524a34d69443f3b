// The straight move on the simulated machine: its points, the C turn's speed, the soft-PLC's refusal,
// the moves too short or invalid to make, and the motion checker on rapids and short moves.
#include "control/plc_host.h"
#include "control/status_message.h"
#include "tests/control/invariant_rig.h"
#include "tests/control/planner_fixtures.h"
#include "tests/control/refusing_hook.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using testsupport::FeedHarness;
using testsupport::MotionChecks;

int g_lineHookCount = 0;

bool countingLineHook(int count, const point3d*, const void*, int, bool, int, const point3d*) {
    g_lineHookCount = count;
    return true;
}

class LinePlanner : public ::testing::Test {
  protected:
    LinePlanner() : c(h.controller()) { c.smoothCheckDist = 1; }
    ~LinePlanner() override { setPlcTrajectoryHook(nullptr); }

    size_t ticks() { return h.machine()->ticks().size(); }

    FeedHarness h;
    QorControlFeed& c;
};

TEST_F(LinePlanner, PointsPerLength) {
    setPlcTrajectoryHook(countingLineHook);
    for (const auto& [length, points] : {std::pair<double, int>{0.5, 5}, {100, 100}, {7.9, 7}}) {
        g_lineHookCount = 0;
        const point3d start{h.position().x, 0, 0};
        c.moveLine3D({start.x + length, 0, 0}, 100, false, 0);
        EXPECT_EQ(g_lineHookCount, points) << length;
    }
}

TEST_F(LinePlanner, MovesNotMadeLeaveNoTick) {
    const double step = c.axes[kAxisX]->stepDistance;
    struct Case {
        const char* what;
        point3d target;
        double speed;
        bool logged;
    };
    const Case cases[] = {
        {"zero length", {0, 0, 0}, 100, false},
        {"one step on X", {step, 0, 0}, 100, false},
        {"speed 0", {10, 0, 0}, 0, true},
        {"NaN target", {NAN, 0, 0}, 100, true},
        {"infinite speed", {10, 0, 0}, INFINITY, true},
    };
    for (const Case& k : cases) {
        const size_t before = ticks();
        const std::string log = h.log();
        c.moveLine3D(k.target, k.speed, false, 0);
        EXPECT_EQ(ticks(), before) << k.what;
        EXPECT_EQ(h.log() != log, k.logged) << k.what;
    }
}

TEST_F(LinePlanner, RefusedTrajectoryStops) {
    setPlcTrajectoryHook(refusingHook);
    c.moveLine3D({10, 0, 0}, 100, false, 0);
    EXPECT_EQ(ticks(), 0u);
    EXPECT_TRUE(c.stopRequested);
    ASSERT_TRUE(g_status_message.get());
    EXPECT_EQ(*g_status_message.get(), "Invalid trajectory 3DLS");
}

TEST_F(LinePlanner, TicksKeepTheAxesWithinTheirLimits) {
    const point3d targets[] = {{50, 0, 0},  {30, 40, 0},   {10, 20, 5},
                               {0.5, 0, 0}, {0.3, 0.4, 0}, {0.2, 0.2, 0.1}};
    const MotionChecks checks(c, FeedHarness::kBusTickRate);
    for (double speed : {100.0, 1e5}) {
        for (const point3d& t : targets) {
            const PathPoint start = h.position();
            const size_t firstSample = h.samples().size(), firstTick = ticks();
            c.moveLine3D(t, speed, false, 0);
            ASSERT_GT(ticks(), firstTick);
            const testsupport::MotionReport report = checks.check(h.record(start, firstSample, firstTick));
            EXPECT_TRUE(report.passes()) << t.x << " " << t.y << " " << t.z << " at " << speed << "\n"
                                         << report.describe();
            c.moveLine3D({0, 0, 0}, speed, false, 0);
        }
    }
}

TEST_F(LinePlanner, CTurnSlowsTheLine) {
    FeedHarness oriented(testsupport::HarnessMachine::Bus,
                         [](QorControlPrefs& p) { p.enable_orient = true; });
    QorControlFeed& feed = oriented.controller();
    feed.smoothCheckDist = 1;
    QorControlAxis& cAxis = *feed.axes[kAxisC];
    ASSERT_TRUE(cAxis.enabled);
    cAxis.maxSpeed = 1;
    feed.moveLine3D({20, 0, 0}, 100, true, M_PI / 2);
    const auto& samples = oriented.samples();
    ASSERT_GT(samples.size(), 100u);
    const size_t middle = samples.size() / 2;
    const double speed = (samples[middle].x - samples[middle - 1].x) * FeedHarness::kBusTickRate;
    EXPECT_NEAR(speed, 100 / (M_PI / 2 / 20 * 100), 0.05);
    EXPECT_NEAR(double(cAxis.position) * cAxis.stepDistance, M_PI / 2, cAxis.stepDistance);
    EXPECT_NEAR(samples.back().x, 20, 1e-12);
}

// Slow feeds, alone and on short lines under a low cap on the acceleration, on flat torque tables:
// braking from the rapid start speed down to the feed keeps every tick's change within the cap, at
// both tick rates, and a line long enough to leave the start and stop speeds behind runs at the feed,
// not at some least speed (a short one's smoothing mixes them into its points).
TEST(LinePlannerSlowFeeds, RunAtTheFeedWithinTheCap) {
    struct Case {
        const char* what;
        double length, feed, cap;
        bool atFeed;  // in the middle
    };
    const Case cases[] = {
        {"30 mm at 1 mm/s", 30, 1, HUGE_VAL, true},
        {"0.05 mm at 0.5 mm/s under 200", 0.05, 0.5, 200, false},
        {"0.1 mm at 0.5 mm/s under 100", 0.1, 0.5, 100, false},
        {"0.1 mm at 0.5 mm/s under 200", 0.1, 0.5, 200, false},
        {"0.1 mm at 1 mm/s under 100", 0.1, 1, 100, false},
        {"0.02 mm at 0.2 mm/s under 800", 0.02, 0.2, 800, false},
    };
    const invariants::Fixture atOrigin{
        "slow feed", nullptr,
        [](QorControlFeed& c, testsupport::SimMachineDriver*) {
            c.moveLine3D({invariants::kOriginX, invariants::kOriginY, 0}, 500, false, 0);
        },
        nullptr, nullptr};
    for (double rate : {FeedHarness::kBusTickRate, 500.0}) {
        for (const Case& k : cases) {
            invariants::InvariantRig rig(rate,
                                         [&](QorControlPrefs& p) { invariants::adjustPrefs(atOrigin, p); });
            QorControlFeed& c = rig.controller();
            invariants::setUp(atOrigin, c, &rig.machine());
            if (std::isfinite(k.cap)) {
                c.pathAccLimit = k.cap;
            }
            const PathPoint start = rig.position();
            const size_t firstSample = rig.recorder().samples.size(),
                         firstTick = rig.machine().ticks().size();
            c.moveLine3D({start.x + k.length, start.y, 0}, k.feed, false, 0);
            const testsupport::MotionReport report =
                MotionChecks(c, rate, k.cap).check(rig.record(start, firstSample, firstTick));
            EXPECT_TRUE(report.passes()) << k.what << " at " << rate << "\n" << report.describe();
            const std::vector<PathPoint>& samples = rig.recorder().samples;
            const size_t middle = (firstSample + samples.size()) / 2;
            ASSERT_GT(middle, firstSample) << k.what;
            if (k.atFeed) {
                EXPECT_NEAR((samples[middle].x - samples[middle - 1].x) * rate, k.feed, 0.01 * k.feed)
                    << k.what << " at " << rate;
            }
        }
    }
}

// A feed too small to be a number of its own (denormal) and an axis without a deceleration limit: the
// line still ends on its target (it used to walk at speed 0 for ever), ended by a stop if it does not.
TEST(LinePlannerSlowFeeds, EndsWithoutAFeedOrALimit) {
    struct Case {
        const char* what;
        double length, feed, xDeceleration;
    };
    const Case cases[] = {
        {"a denormal feed", 10, 4.9e-324, 6000},
        {"X without a deceleration limit", 10, 100, 0},
    };
    const invariants::Fixture atOrigin{
        "no limit", nullptr,
        [](QorControlFeed& c, testsupport::SimMachineDriver*) {
            c.moveLine3D({invariants::kOriginX, invariants::kOriginY, 0}, 500, false, 0);
        },
        nullptr, nullptr};
    for (const Case& k : cases) {
        invariants::InvariantRig rig(FeedHarness::kBusTickRate,
                                     [&](QorControlPrefs& p) { invariants::adjustPrefs(atOrigin, p); });
        QorControlFeed& c = rig.controller();
        invariants::setUp(atOrigin, c, &rig.machine());
        c.axes[kAxisX]->maxDeceleration = k.xDeceleration;
        const PathPoint start = rig.position();
        rig.recorder().stopAt = rig.recorder().samples.size() + 100000;
        c.moveLine3D({start.x + k.length, start.y, 0}, k.feed, false, 0);
        EXPECT_NEAR(rig.position().x, start.x + k.length, c.axes[kAxisX]->stepDistance) << k.what;
        EXPECT_FALSE(c.stopRequested) << k.what << ": ended only by the stop";
    }
}

}  // namespace
