// The spline path on the simulated machine: its preparation and start, the soft-PLC's refusal, the
// tool's overcuts and entry, the feed control reacting to pause, stop and override, the path's
// faithfulness to a circle, the motion checker on circles, spirals, zigzags and rapids, and the paths
// too broken to run.
#include "control/plc_host.h"
#include "control/status_message.h"
#include "tests/control/planner_fixtures.h"
#include "tests/control/refusing_hook.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::FeedHarness;
using testsupport::MotionChecks;
using testsupport::RecordedCall;

// Where the paths are drawn: inside the table, away from the limits.
using invariants::kOriginX;
using invariants::kOriginY;

// A negative endRadius stands for a constant radius. The first point is overwritten with the exact
// origin, where the fixture parks the machine, so that no rounding remains between the position
// and the path's start. The centre lies one radius to the left of the origin.
std::vector<point3d> circle(double radius, int points, double turns = 1, double endRadius = -1) {
    std::vector<point3d> path = invariants::spiral(points, turns, radius, endRadius < 0 ? radius : endRadius);
    path.front() = {kOriginX, kOriginY, 0};
    return path;
}

// Thirteen points, 10 mm apart in X and alternating by 4 mm in Y, so the direction swings by about
// 44 degrees at each inner point.
std::vector<point3d> zigzag() {
    std::vector<point3d> path;
    for (int i = 0; i <= 12; ++i) {
        path.push_back({kOriginX + 10.0 * i, kOriginY + (i % 2 ? 4.0 : 0.0), 0});
    }
    return path;
}

// Sees every sample's speed and lets a test act at chosen ticks.
class TickWatch : public SampleObserver {
  public:
    // The sample is stored before the action runs, so an action can read the current one with
    // samples.back(), and its tick number is the index of that sample. Clearing samples starts the
    // count again at 0.
    void onSample(const PathPoint& sample) override {
        samples.push_back(sample);
        if (action) {
            action(int(samples.size()) - 1);
        }
    }
    std::vector<PathPoint> samples;
    std::function<void(int tick)> action;
};

// Drives the controller of a simulated bus machine. The constructor first moves to the origin,
// which already produces samples and driver calls; tests therefore note the counts before their
// own path and look at what comes after.
class PathPlanner3D : public ::testing::Test {
  protected:
    explicit PathPlanner3D(const FeedHarness::Adjust& adjust = nullptr)
        : h(testsupport::HarnessMachine::Bus, adjust), c(h.controller()) {
        c.smoothCheckDist = 1;
        c.moveLine3D({kOriginX, kOriginY, 0}, 500, false, 0);
    }
    // The hook is global, so one left in place would go on refusing trajectories in later tests.
    ~PathPlanner3D() override { setPlcTrajectoryHook(nullptr); }

    size_t ticks() { return h.machine()->ticks().size(); }
    // Searches the whole recording, the constructor's move included, and so tells that a call
    // happened but not when.
    bool called(DriverCall kind, unsigned number, int value) {
        const auto calls = h.machine()->callsOf(kind);
        return std::any_of(calls.begin(), calls.end(),
                           [&](const RecordedCall& r) { return r.number == number && r.value == value; });
    }
    void run(const std::vector<point3d>& path, double v, bool work, bool tool = false) {
        c.movePath3D(int(path.size()), path.data(), v, work, tool);
    }

    // Must stay declared before c, which refers to the controller inside it and is initialised
    // from it.
    FeedHarness h;
    QorControlFeed& c;
};

TEST_F(PathPlanner3D, ShortRapidIsPreparedInFivePointsAndStartsAtTheRapidStartSpeed) {
    const PathPoint start = h.position();
    const size_t first = h.samples().size();
    run({{kOriginX, kOriginY, 0}, {kOriginX + 1, kOriginY, 0}}, 500, false);
    // At 1 mm a step this path would have a single step; the minimum of four steps makes it five
    // points.
    EXPECT_EQ(c.pathBuffers.prepared.count, 5);
    ASSERT_GT(h.samples().size(), first);
    // Distance covered in the first tick times ticks per second gives the speed in mm/s, which is
    // why the position is read before the run.
    const double firstSpeed = (h.samples()[first].x - start.x) * FeedHarness::kBusTickRate;
    EXPECT_NEAR(firstSpeed, c.rapidsStartSpeed, 1e-9);
    EXPECT_NEAR(h.samples().back().x, kOriginX + 1, 1e-12);
    EXPECT_EQ(c.pathCounter3D, 1);
}

TEST_F(PathPlanner3D, RefusedTrajectoryStopsWithoutATick) {
    // Set after the fixture's own move, so the refusal meets just the path under test.
    setPlcTrajectoryHook(refusingHook);
    const size_t before = ticks();
    run(circle(20, 36), 100, true);
    EXPECT_EQ(ticks(), before);
    EXPECT_TRUE(c.stopRequested);
    // An assertion, because the next line dereferences the message.
    ASSERT_TRUE(g_status_message.get());
    EXPECT_EQ(*g_status_message.get(), "Invalid trajectory 3D");
}

TEST_F(PathPlanner3D, BrokenPathsMoveNothing) {
    const point3d p{kOriginX, kOriginY, 0};
    const point3d nan{NAN, kOriginY, 0};
    struct Case {
        const char* what;
        std::vector<point3d> path;
        double speed;
        bool logged;
    };
    // Too few or coinciding points are passed over in silence, while non-finite coordinates and
    // useless speeds leave a line in the log. Neither kind requests a stop, unlike a trajectory
    // the soft-PLC refuses.
    const Case cases[] = {
        {"no points", {}, 100, false},
        {"one point", {p}, 100, false},
        {"repeated points", {p, p, p}, 100, false},
        {"two equal points", {p, p}, 100, false},
        {"a NaN", {p, nan, {kOriginX + 5, kOriginY, 0}}, 100, true},
        {"an infinite point", {p, {kOriginX, INFINITY, 0}}, 100, true},
        {"speed 0", {p, {kOriginX + 5, kOriginY, 0}}, 0, true},
        {"a NaN speed", {p, {kOriginX + 5, kOriginY, 0}}, NAN, true},
    };
    for (const Case& k : cases) {
        const PathPoint before = h.position();
        const std::string log = h.log();
        c.movePath3D(int(k.path.size()), k.path.empty() ? nullptr : k.path.data(), k.speed, true, false);
        const PathPoint after = h.position();
        // Exact equality also catches a position spoiled by NaN, since NaN compares unequal to
        // everything.
        EXPECT_EQ(after.x, before.x) << k.what;
        EXPECT_EQ(after.y, before.y) << k.what;
        EXPECT_EQ(h.log() != log, k.logged) << k.what;
        EXPECT_FALSE(c.stopRequested) << k.what;
    }
    // Comes after the table because it would change the outcome of any further cut. Ticks are
    // counted here, so even a move that returned to its start would be noticed.
    c.maxDiameterSpeed = 0;  // a cut would never get along
    const size_t before = ticks();
    run({p, {kOriginX + 5, kOriginY, 0}}, 100, true);
    EXPECT_EQ(ticks(), before);
}

TEST_F(PathPlanner3D, NegativeOvercutLengthensBothEndsAndMovesToTheNewStartFirst) {
    c.currentTool = 1;
    // The minus sign makes the path longer: 3 mm are added at both ends, so a line from 0 to 10
    // runs from -3 to 13.
    c.tools[1].startOvercut = -3;
    const size_t first = h.samples().size();
    run({{kOriginX, kOriginY, 0}, {kOriginX + 10, kOriginY, 0}}, 100, true, true);
    const auto& samples = h.samples();
    ASSERT_GT(samples.size(), first);
    // The sample with the smallest X marks the new start. The samples up to it belong to the
    // approach, and those after it to the cut.
    const auto lowest = std::min_element(samples.begin() + std::ptrdiff_t(first), samples.end(),
                                         [](const PathPoint& a, const PathPoint& b) { return a.x < b.x; });
    EXPECT_NEAR(lowest->x, kOriginX - 3, 1e-9);
    // Before the new start nothing ran forward: the samples only fell toward it.
    for (auto s = samples.begin() + std::ptrdiff_t(first); s + 1 <= lowest; ++s) {
        EXPECT_LE((s + 1)->x, s->x + 1e-12);
    }
    EXPECT_NEAR(samples.back().x, kOriginX + 13, 1e-9);
}

TEST_F(PathPlanner3D, ToolGoesOffEarlyByItsThirdOffDelay) {
    c.currentTool = 1;
    ToolRecord& t = c.tools[1];
    t.outputCount = 1;
    t.offDelays[0] = 0;
    t.offDelays[1] = -1;
    t.offDelays[2] = 5;
    TickWatch watch;
    double offAt = NAN;
    // Keeps the first sample that finds the tool off, and ignores tick 0. NAN marks that none has
    // been found, so if the tool stayed on, both comparisons below would fail.
    watch.action = [&](int tick) {
        if (std::isnan(offAt) && !c.toolEnabled && tick > 0) {
            offAt = watch.samples[size_t(tick)].x;
        }
    };
    // The argument is not the on/off state: the tool is on after this call. It happens before the
    // observer is set, so the recording starts with the tool on.
    c.enableTool(false);
    ASSERT_TRUE(c.toolEnabled);
    c.sampleObserver = &watch;
    run({{kOriginX, kOriginY, 0}, {kOriginX + 10, kOriginY, 0}, {kOriginX + 20, kOriginY, 0}}, 100, true,
        true);
    // Seen on the sample after the one that came within 5 mm of the end.
    const double tick = 100 / FeedHarness::kBusTickRate;
    EXPECT_GT(offAt, kOriginX + 15);
    EXPECT_LE(offAt, kOriginX + 15 + 2 * tick);
    EXPECT_TRUE(called(DriverCall::WriteOutput, unsigned(t.outputs[0]), 0));
}

class PathPlanner3DTangential : public PathPlanner3D {
  protected:
    // Orientation is a preference, so it goes in through the harness's adjust function, before the
    // controller is built; the remaining settings are plain fields and can follow afterwards.
    PathPlanner3DTangential() : PathPlanner3D([](QorControlPrefs& p) { p.enable_orient = true; }) {
        c.smoothTolerance = 0.01;
        c.currentTool = 1;
        c.tangentialTool = true;
        c.tools[1].tangential = true;
        c.autoToolZ = false;
    }

    // Keeps each sample's X with the tool's state, the harness still recording.
    void watchTool() {
        watch.next = c.sampleObserver;
        watch.action = [this](int) { seen.push_back({watch.samples.back().x, c.toolEnabled}); };
        c.sampleObserver = &watch;
    }

    // Runs its own recording and action first and then passes the sample on. Because next is used
    // without a check, it has to be set before the first sample arrives.
    struct ChainedWatch : TickWatch {
        void onSample(const PathPoint& s) override {
            TickWatch::onSample(s);
            next->onSample(s);
        }
        SampleObserver* next = nullptr;
    } watch;
    std::vector<std::pair<double, bool>> seen;  // x and the tool's state
};

TEST_F(PathPlanner3DTangential, StartOvercutIsCutOffBeforeTheKnifeGoesIn) {
    ASSERT_TRUE(c.axes[kAxisC]->enabled);
    c.tools[1].startOvercut = 2;
    c.tools[1].endOvercut = 0;
    watchTool();
    run({{kOriginX, kOriginY, 0}, {kOriginX + 10, kOriginY, 0}, {kOriginX + 20, kOriginY, 0}}, 100, true,
        true);
    ASSERT_FALSE(seen.empty());
    bool reachedStart = false;
    int cutting = 0;
    for (const auto& [x, on] : seen) {
        // A sample with the tool on must lie at or beyond 2 mm. One with the tool off exactly at 2
        // mm shows that the machine got there before the knife went in.
        if (on) {
            EXPECT_GE(x, kOriginX + 2 - 1e-9);
            ++cutting;
        } else if (std::fabs(x - (kOriginX + 2)) < 1e-9) {
            reachedStart = true;
        }
    }
    EXPECT_TRUE(reachedStart);
    // Keeps the test from passing on a run that hardly cuts, since the position check applies just
    // to samples with the tool on.
    EXPECT_GT(cutting, 100);
    EXPECT_NEAR(seen.back().first, kOriginX + 20, 1e-9);
}

TEST_F(PathPlanner3DTangential, OneWayKnifeCutsTheEndAgainInReverse) {
    c.tools[1].symmetric = false;
    c.tools[1].endOvercut = 3;
    // Set to the opposite of cornerSide, so the test picks this combination whichever side the
    // controller starts with.
    c.tools[1].extendLeft = !c.cornerSide;
    watchTool();
    run({{kOriginX, kOriginY, 0}, {kOriginX + 10, kOriginY, 0}, {kOriginX + 20, kOriginY, 0}}, 100, true,
        true);
    // Forward with the tool in up to 3 mm before the end, then back from the end to there.
    double furthestForward = -HUGE_VAL, lowestBackward = HUGE_VAL;
    bool backward = false;
    double previous = kOriginX;
    for (const auto& [x, on] : seen) {
        // Latches at the first step back in X with the tool on. Moves with the tool off update
        // previous but do not count, so positioning between the two cuts is not taken for cutting.
        backward = backward || (on && x < previous - 1e-9);
        if (on && backward) {
            lowestBackward = std::min(lowestBackward, x);
        } else if (on) {
            furthestForward = std::max(furthestForward, x);
        }
        previous = x;
    }
    // Both cuts meet at 20 - 3 = 17 mm: the forward one ends there, and the reverse one comes back
    // to it from the end.
    EXPECT_NEAR(furthestForward, kOriginX + 17, 1e-6);
    EXPECT_NEAR(lowestBackward, kOriginX + 17, 1e-6);
    // The reverse cut stops at 17, yet the machine finishes at the path's end, to within one step
    // of the X axis.
    EXPECT_NEAR(h.position().x, kOriginX + 20, c.axes[kAxisX]->stepDistance);
    EXPECT_FALSE(c.toolEnabled);
}

TEST_F(PathPlanner3DTangential, FlatClosingCornerAveragesTheStartTangentAcrossIt) {
    // The same square-ish loop closed once along its first side's direction bent by 14 degrees (an
    // edge of less than the minimum angle) and once at a right angle.
    const point3d o{kOriginX, kOriginY, 0};
    auto at = [&o](double x, double y) { return point3d{o.x + x, o.y + y, 0}; };
    const std::vector<point3d> flat = {at(0, 0), at(40, 0), at(40, 30), at(-40, 30), at(-40, -10), at(0, 0)};
    const std::vector<point3d> edge = {at(0, 0),     at(40, 0),  at(40, 30), at(-40, 30),
                                       at(-40, -30), at(0, -30), at(0, 0)};
    struct Case {
        const std::vector<point3d>* path;
        double low, high;  // degrees
    };
    // The last side of the first loop rises at about 14 degrees and its first side runs at 0, so
    // an average lies between. In the second loop the closing corner is an edge, and the knife
    // starts along the first side, near 0.
    for (const Case& k : {Case{&flat, 1.2, 14}, Case{&edge, -0.6, 0.6}}) {
        // Created anew for each loop, so that front() is the first sample of this path and not of
        // the one before.
        TickWatch watch;
        c.sampleObserver = &watch;
        run(*k.path, 50, true, true);
        ASSERT_FALSE(watch.samples.empty());
        const double degrees = watch.samples.front().c * 180 / M_PI;
        EXPECT_GT(degrees, k.low) << k.path->size();
        EXPECT_LT(degrees, k.high) << k.path->size();
    }
}

// 6 + 6 mm from a path of 10 mm leaves nothing to cut. The flag is latched on each sample, so even
// a brief entry would show.
TEST_F(PathPlanner3DTangential, OvercutsThatUseUpThePathCutNothing) {
    c.tools[1].startOvercut = 6;
    c.tools[1].endOvercut = 6;
    bool cut = false;
    TickWatch watch;
    watch.action = [&](int) { cut = cut || c.toolEnabled; };
    c.sampleObserver = &watch;
    run({{kOriginX, kOriginY, 0}, {kOriginX + 5, kOriginY, 0}, {kOriginX + 10, kOriginY, 0}}, 100, true,
        true);
    EXPECT_FALSE(cut);
    EXPECT_FALSE(c.toolEnabled);
}

// A long straight cut at 100 mm/s whose feed the test disturbs at chosen ticks.
class PathPlanner3DFeed : public PathPlanner3D {
  protected:
    static constexpr double kSpeed = 100;

    // The base constructor has already moved to the origin when the watch is attached, so tick 0
    // is the first sample of the test's own run.
    PathPlanner3DFeed() {
        c.sampleObserver = &watch;
        // The start button is held: a pause ends as soon as the hold is entered.
        c.startInput = 7;
        c.startInputState = true;
        h.machine()->setInput(7, true);
    }

    void runLine(double length = 300) {
        run({{kOriginX, kOriginY, 0}, {kOriginX + length, kOriginY, 0}}, kSpeed, true);
    }
    // Takes the feed stored in each sample, not one computed from positions, so the ramps can be
    // compared tick by tick.
    std::vector<double> speeds() const {
        std::vector<double> f;
        for (const PathPoint& s : watch.samples) {
            f.push_back(s.f);
        }
        return f;
    }

    TickWatch watch;
};

TEST_F(PathPlanner3DFeed, PauseBrakesToRestFlushesHoldsAndRecovers) {
    const double M = c.maxAxisSpeed;
    // The action runs inside sample 300, which still has full speed; the first slower sample is
    // 301.
    watch.action = [&](int tick) {
        if (tick == 300) {
            c.paused = true;
        }
    };
    runLine();
    const std::vector<double> f = speeds();
    ASSERT_GT(f.size(), 400u);
    ASSERT_NEAR(f[300], kSpeed, 1e-9);
    // Walks to the first sample at speed 0 and checks on the way that each tick takes off 0.1 % of
    // maxAxisSpeed. The last step may be smaller, but not larger.
    size_t rest = 301;
    while (rest < f.size() && f[rest] > 0) {
        EXPECT_NEAR(f[rest - 1] - f[rest], 0.001 * M, 1e-9) << rest;
        ++rest;
    }
    ASSERT_LT(rest, f.size());
    EXPECT_LE(f[rest - 1], 0.001 * M + 1e-9);
    EXPECT_TRUE(called(DriverCall::FlushMotion, 0, 1));
    // The feed comes back from the least speed by 0.004 % of maxAxisSpeed a tick.
    EXPECT_NEAR(f[rest + 1], c.minSpeed, 1e-9);
    size_t i = rest + 2;
    for (; i < f.size() && f[i] < kSpeed; ++i) {
        EXPECT_NEAR(f[i] - f[i - 1], 0.00004 * M, 1e-9) << i;
    }
    // Without this the loop above would also accept a feed that jumped straight back to full
    // speed, because it would end at once.
    EXPECT_GT(i, rest + 1000);
    EXPECT_NEAR(watch.samples.back().x, kOriginX + 300, 1e-9);
}

TEST_F(PathPlanner3DFeed, StopBrakesToTheStopSpeedAndDrains) {
    const double M = c.maxAxisSpeed;
    watch.action = [&](int tick) {
        if (tick == 300) {
            c.stopRequested = true;
        }
    };
    runLine();
    const std::vector<double> f = speeds();
    ASSERT_GT(f.size(), 310u);
    // A stop loses 0.2 % of maxAxisSpeed a tick, twice as much as a pause.
    for (size_t i = 301; i < f.size(); ++i) {
        EXPECT_NEAR(f[i - 1] - f[i], 0.002 * M, 1e-9) << i;
    }
    // Together these two lines fix the end of braking: the last sample is still above stopSpeed,
    // and one more step would reach it or fall below.
    EXPECT_GT(f.back(), c.stopSpeed);
    EXPECT_LE(f.back() - 0.002 * M, c.stopSpeed);
    const auto& calls = h.machine()->calls();
    // Searches from the end for the last motion tick. The loop after it then sees just the later
    // calls, since a flush or drain before the final tick would not prove that the stop finished
    // properly.
    auto lastTick = std::find_if(calls.rbegin(), calls.rend(),
                                 [](const RecordedCall& r) { return r.call == DriverCall::MotionTick; });
    ASSERT_NE(lastTick, calls.rend());
    bool drained = false, flushed = false;
    for (auto after = calls.rbegin(); after != lastTick; ++after) {
        flushed = flushed || (after->call == DriverCall::FlushMotion && after->value == 1);
        drained = drained || (after->call == DriverCall::WaitQueueLevel && after->value == 0);
    }
    EXPECT_TRUE(flushed);
    EXPECT_TRUE(drained);
    EXPECT_LT(watch.samples.back().x, kOriginX + 300);
}

TEST_F(PathPlanner3DFeed, OverrideLowersTheSpeedToHalfAndBack) {
    const double M = c.maxAxisSpeed;
    // Tick 200 lies after the run-up, and 1600 comes after the feed has settled at 50 mm/s, which
    // is checked at 1500. By 2700 the slow ramp, 0.004 % of maxAxisSpeed a tick, has brought it
    // back.
    watch.action = [&](int tick) {
        if (tick == 200) {
            c.relativeSpeed = 0.5;
        } else if (tick == 1600) {
            c.relativeSpeed = 1.0;
        }
    };
    runLine(400);
    const std::vector<double> f = speeds();
    ASSERT_GT(f.size(), 3000u);
    EXPECT_NEAR(f[199], kSpeed, 1e-9);
    EXPECT_NEAR(f[201] - f[200], -0.00004 * M, 1e-9);
    EXPECT_NEAR(f[1500], kSpeed / 2, 1e-5);
    EXPECT_NEAR(f[1602] - f[1601], 0.00004 * M, 1e-9);
    EXPECT_NEAR(f[2700], kSpeed, 1e-9);
}

TEST_F(PathPlanner3DFeed, FastRampsStayWithinTheDeceleration) {
    c.maxAxisSpeed = 100000;  // the stop's 0.2 % would be 200 mm/s a tick
    // The largest loss of speed one tick may bring: deceleration per second divided by ticks per
    // second. With this maxAxisSpeed a pause would take off 100 mm/s a tick, the entire feed, so
    // the axis limit has to take over.
    const double limit = c.axes[kAxisX]->maxDeceleration / FeedHarness::kBusTickRate;
    for (bool stop : {false, true}) {
        // Clearing restarts the tick count, so that 300 is counted from the start of this run and
        // not from the first one.
        watch.samples.clear();
        c.stopRequested = false;
        watch.action = [&](int tick) {
            if (tick == 300) {
                (stop ? c.stopRequested : c.paused) = true;
            }
        };
        runLine();
        const std::vector<double> f = speeds();
        ASSERT_GT(f.size(), 310u);
        for (size_t i = 1; i < f.size(); ++i) {
            EXPECT_LE(f[i - 1] - f[i], limit) << i << (stop ? " stop" : " pause");
        }
        // Brings the machine back to the origin for the next round. The samples are not cleared
        // first, so the count is past 300 and the action does not fire during this move.
        c.moveLine3D({kOriginX, kOriginY, 0}, 500, false, 0);
    }
}

TEST_F(PathPlanner3D, CircleStaysWithinToleranceOfTheTrueCircle) {
    const double radius = 50;
    const std::vector<point3d> path = circle(radius, 360);
    const size_t first = h.samples().size();
    run(path, 200, true);
    // How far the chord between neighbouring points lies inside the true circle: 50 * (1 - cos
    // 0.5°) is about 0.002 mm. The bound adds the smoothing tolerance and one step of the X axis.
    const double sagitta = radius * (1 - std::cos(M_PI / 360));
    const double bound = c.smoothTolerance + sagitta + c.axes[kAxisX]->stepDistance;
    ASSERT_GT(h.samples().size(), first + 100);
    double worst = 0;
    for (size_t i = first; i < h.samples().size(); ++i) {
        const PathPoint& s = h.samples()[i];
        // Distance from the centre, which is one radius left of the origin, minus the radius; the
        // absolute value covers errors on both sides.
        worst = std::max(worst, std::fabs(std::hypot(s.x - (kOriginX - radius), s.y - kOriginY) - radius));
    }
    EXPECT_LE(worst, bound);
    EXPECT_NEAR(h.samples().back().x, kOriginX, 1e-9);
    EXPECT_NEAR(h.samples().back().y, kOriginY, 1e-9);
}

TEST_F(PathPlanner3D, TicksKeepTheAxesWithinTheirLimits) {
    const MotionChecks checks(c, FeedHarness::kBusTickRate);
    const point3d o{kOriginX, kOriginY, 0};
    struct Case {
        const char* what;
        std::vector<point3d> path;
        double speed;
    };
    // Mixes gentle and harsh shapes: a tight circle, a spiral opening from 5 to 50 mm in three
    // turns, right angles, a near reversal and a move too short to reach its speed. The high
    // speeds leave it to the planner to slow down.
    const Case cases[] = {
        {"circle", circle(50, 360), 400},
        {"small circle", circle(3, 72), 400},
        {"spiral", circle(5, 600, 3, 50), 600},
        {"zigzag", zigzag(), 400},
        {"square", {o, {o.x + 10, o.y, 0}, {o.x + 10, o.y + 10, 0}, {o.x, o.y + 10, 0}, o}, 1000},
        {"hairpin", {o, {o.x + 20, o.y, 0}, {o.x, o.y + 0.5, 0}}, 1000},
        {"rapid", {o, {o.x + 300, o.y + 100, 0}}, 10000},
        {"short rapid", {o, {o.x + 0.3, o.y + 0.2, 0}}, 10000},
    };
    for (bool work : {true, false}) {
        for (const Case& k : cases) {
            // Position and both counts are taken before the run, so the record checked below
            // covers this path alone, without the return move of the case before.
            const PathPoint start = h.position();
            const size_t firstSample = h.samples().size(), firstTick = ticks();
            run(k.path, k.speed, work);
            ASSERT_GT(ticks(), firstTick) << k.what;
            const testsupport::MotionReport report = checks.check(h.record(start, firstSample, firstTick));
            EXPECT_TRUE(report.passes()) << k.what << (work ? " working\n" : " rapid\n") << report.describe();
            // Several paths end away from the origin, and the next one has to begin where the
            // machine stands.
            c.moveLine3D(o, 500, false, 0);
        }
    }
}

}  // namespace
