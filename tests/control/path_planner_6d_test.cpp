// The six-axis planner on the simulated bus machine: its start and refusals, C's turns, corners, the
// override, the knife lift, the radial adjustment, the adaptive feed's step, the straight move handed
// to it, and the recorded ticks of whole paths judged by the motion checker and against the filter's
// own commanded positions.
#include "control/plc_host.h"
#include "control/status_message.h"
#include "geometry/angles.h"
#include "tests/control/refusing_hook.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::FeedHarness;
using testsupport::MotionChecks;
using testsupport::MotionReport;

// Ticks per second. 10 mm at 100 mm/s is 122.07 ticks, so the rate is about 1220.7 and a tick at
// that feed covers about 0.082 mm.
constexpr double kRate = FeedHarness::kBusTickRate;

// Feeds are in mm/s and C is in radians, so callers with degrees convert first. Fields not set
// here keep the values of restingPathPoint().
PathPoint at(double x, double y, double f = 100, double c = 0) {
    PathPoint p = restingPathPoint();
    p.x = x;
    p.y = y;
    p.z = 0;
    p.a = 0;
    p.b = 0;
    p.c = c;
    p.f = f;
    p.s = 5000;
    p.n = 0;
    return p;
}

// The hook's signature has no context argument, so what it saw goes into globals. They keep the
// last call's values from one test to the next; -1 means no call yet.
int g_hookCount = -1;
const void* g_hookPoints = nullptr;

// Returns true so that the planner goes on. The points are kept only as an address to compare with
// null, not to be read after the call.
bool countingHook(int count, const point3d*, const void* points6, int, bool, int, const point3d*) {
    g_hookCount = count;
    g_hookPoints = points6;
    return true;
}

// Keeps every output sample and runs an action on it (as another thread would, mid-move).
class SampleAction : public SampleObserver {
  public:
    explicit SampleAction(std::function<void(size_t)> act) : act_(std::move(act)) {}
    // The sample is stored before the action runs, so the action gets that sample's zero-based
    // index and may read samples.back().
    void onSample(const PathPoint& sample) override {
        samples.push_back(sample);
        act_(samples.size() - 1);
    }
    std::vector<PathPoint> samples;

  private:
    std::function<void(size_t)> act_;
};

// A bus-drive controller that also keeps every call of its output filter, so a test sees the
// commanded positions behind the filtered ones.
class FilterTap : public QorControlFeed {
  public:
    struct Call {
        double command;
        // For commands above 2 this is the tick's travel on each axis, not a position;
        // checkAgainstCommands sums it up.
        PathPoint sample;
    };
    using QorControlFeed::QorControlFeed;
    // Records first and then forwards unchanged, so the filter behaves as in the plain controller
    // and the input is kept whatever the filter returns.
    bool outputFiltered(double command, const PathPoint& sample) override {
        calls.push_back({command, sample});
        return QorControlFeed::outputFiltered(command, sample);
    }
    std::vector<Call> calls;
};

// The harness's clock, preferences and log, with a tapped controller on a simulated machine of its
// own.
class TappedMachine {
  public:
    explicit TappedMachine(const FeedHarness::Adjust& adjust) : h(testsupport::HarnessMachine::Bus, adjust) {
        testsupport::RecordingDriverOptions options = FeedHarness::busMachineOptions();
        options.name = "QorBUS-UDP";
        options.tickRate = kRate;
        auto driver = std::make_unique<testsupport::SimMachineDriver>(options);
        // Taken before the driver is moved into the controller; afterwards the local unique_ptr is
        // empty.
        machine = driver.get();
        controller = std::make_unique<FilterTap>(h.prefs(), false, std::move(driver));
        controller->sampleObserver = &recorder;
    }

    // Rebuilt from whole step counts, so it can differ from the last commanded position by a
    // fraction of a step. It is the start that the recorded checks sum from.
    PathPoint position() const {
        PathPoint p = restingPathPoint();
        for (int i = kAxisX; i <= kAxisC; ++i) {
            const QorControlAxis& axis = *controller->axes[i];
            p.*testsupport::axisField(i) = double(axis.position) * axis.stepDistance;
        }
        return p;
    }

    FeedHarness h;
    testsupport::SampleRecorder recorder;
    testsupport::SimMachineDriver* machine = nullptr;
    // Declared last so that it is destroyed first: it holds a pointer to recorder and was built on
    // the preferences in h.
    std::unique_ptr<FilterTap> controller;
};

class PathPlanner6D : public ::testing::Test {
  protected:
    explicit PathPlanner6D(const FeedHarness::Adjust& adjust = nullptr)
        : h(testsupport::HarnessMachine::Bus, adjust), c(h.controller()) {}
    // The hook outlives the fixture, so a test that sets one must not leave it in place for the
    // next test.
    ~PathPlanner6D() override { setPlcTrajectoryHook(nullptr); }

    size_t ticks() { return h.machine()->ticks().size(); }
    size_t flushes() { return h.machine()->callsOf(testsupport::DriverCall::FlushMotion).size(); }
    // Samples pushed into the filter: every output sample less the final drain of one window.
    size_t inputTicks() { return h.samples().size() - c.filter.ring.size(); }
    // Takes the points by value because movePath6D writes its changes back into the array. Tests
    // that look at those changes call movePath6D directly.
    void run(std::vector<PathPoint> points, bool working) {
        c.movePath6D(int(points.size()), points.data(), working);
    }

    FeedHarness h;
    // Refers to the controller inside h, so h has to be declared, and thus built, before it.
    QorControlFeed& c;
};

TEST_F(PathPlanner6D, OnePointOnlyPassesTheHook) {
    setPlcTrajectoryHook(countingHook);
    for (bool working : {true, false}) {
        const int counter = c.pathCounter;
        const double window = c.filter.window;
        // A value other than zero, so that the 0 expected below proves a reset.
        c.pathLengthDone = 5;
        PathPoint one = at(10, 10);
        c.movePath6D(1, &one, working);
        EXPECT_EQ(g_hookCount, 1);
        EXPECT_EQ(c.pathCounter, counter + (working ? 1 : 0));
        EXPECT_EQ(c.pathLengthDone, 0);
        EXPECT_EQ(c.filter.window, window);
        EXPECT_EQ(ticks(), 0u);
        EXPECT_EQ(flushes(), 0u);
    }
}

TEST_F(PathPlanner6D, RefusedTrajectoryStops) {
    setPlcTrajectoryHook(refusingHook);
    run({at(0, 0), at(10, 0)}, true);
    EXPECT_EQ(ticks(), 0u);
    EXPECT_TRUE(c.stopRequested);
    ASSERT_TRUE(g_status_message.get());
    EXPECT_EQ(*g_status_message.get(), "Invalid trajectory 6D");
}

// 0.01 mm at 100 mm/s is 0.12 of a tick, which still rounds up to one whole tick, and that tick
// lands on the end point.
TEST_F(PathPlanner6D, SegmentShorterThanOneTickGivesOnlyItsEndSample) {
    run({at(0, 0), at(0.01, 0)}, true);
    EXPECT_EQ(inputTicks(), 1u);
    EXPECT_NEAR(h.samples().back().x, 0.01, 1e-12);
}

TEST_F(PathPlanner6D, TicksPerSegmentRoundUp) {
    // 10 mm at 100 mm/s: 122.07 ticks make 123, so no tick runs above the feed.
    run({at(0, 0), at(10, 0)}, true);
    EXPECT_EQ(inputTicks(), 123u);
}

TEST_F(PathPlanner6D, BadInputMovesNothingOrClamps) {
    struct Case {
        const char* what;
        std::vector<PathPoint> points;
        bool moves;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"no point", {}, false, false},
        {"one point", {at(5, 5)}, false, false},
        {"NaN X", {at(0, 0), at(NAN, 5)}, false, true},
        {"infinite feed", {at(0, 0), at(5, 5, INFINITY)}, false, true},
        {"NaN C", {at(0, 0), at(5, 5, 100, NAN)}, false, true},
        {"zero-length segments", {at(0, 0), at(0, 0), at(3, 4), at(3, 4), at(3, 4)}, true, false},
        {"outside the limits", {at(0, 0), at(-20, 2000)}, true, false},
    };
    for (const Case& k : cases) {
        const size_t before = ticks();
        // The log grows over the cases, so each case compares it with a copy taken just before its
        // own run.
        const std::string log = h.log();
        std::vector<PathPoint> points = k.points;
        if (points.size() > 1) {
            points[0] = at(h.position().x, h.position().y);  // a path starts where the axes stand
        }
        run(points, false);
        EXPECT_EQ(ticks() > before, k.moves) << k.what;
        EXPECT_EQ(h.log() != log, k.logged) << k.what;
    }
    // With a count of zero the null array must not be read.
    c.movePath6D(0, nullptr, true);
    const QorControlAxis& y = *c.axes[kAxisY];
    // These positions come from the last case, so it has to stay last: X -20 is clamped to 0 and Y
    // 2000 to its upper limit.
    EXPECT_EQ(h.position().x, 0);
    EXPECT_EQ(y.position, y.toSteps(y.maxLimit));
}

// Clamping comes before the offset. X 2000 becomes the upper limit and then gains 1; Y -5 becomes
// 0 and then 2. A point may therefore end up beyond the axis limit by the tool offset.
TEST_F(PathPlanner6D, PointsAreClampedAndOffsetInPlace) {
    c.toolOffset = {1, 2, 0};
    std::vector<PathPoint> points = {at(0, 0), at(2000, -5)};
    c.movePath6D(2, points.data(), false);
    EXPECT_EQ(points[1].x, c.axes[kAxisX]->maxLimit + 1);
    EXPECT_EQ(points[1].y, 2);
    EXPECT_EQ(points[0].x, 1);
}

TEST_F(PathPlanner6D, PathStartsWhereTheAxesStand) {
    // The first point lies 300 mm from the axes: the path still ends on its last point, clamped.
    run({at(300, 300), at(1400, 900), at(1600, 400)}, false);
    const QorControlAxis& x = *c.axes[kAxisX];
    const QorControlAxis& y = *c.axes[kAxisY];
    // X 1600 lies beyond the axis and ends on its limit, while Y 400 is within reach and is met
    // exactly.
    EXPECT_EQ(x.position, x.toSteps(x.maxLimit));
    EXPECT_EQ(y.position, y.toSteps(400));
    for (const PathPoint& s : h.samples()) {
        ASSERT_LE(s.x, x.maxLimit + 1e-9);
        ASSERT_LE(s.y, y.maxLimit + 1e-9);
    }
}

TEST_F(PathPlanner6D, RadialAdjustmentShiftsToTheRight) {
    // Moves away from the origin first, so that the later shift towards lower Y has room.
    run({at(0, 0), at(10, 10)}, false);
    const PathPoint start = h.position();
    c.radialAdjustment = 0.1;
    run({at(start.x, start.y), at(start.x + 50, start.y)}, true);
    const auto& samples = h.samples();
    ASSERT_GT(samples.size(), 100u);
    // The path runs towards +X, so its right side is -Y. The samples still include the first move,
    // but that is only 14.1 mm against 50 mm, so the middle sample belongs to the adjusted move.
    EXPECT_NEAR(samples[samples.size() / 2].y, start.y - 0.1, 1e-9);
    EXPECT_NEAR(samples.back().y, start.y - 0.1, 1e-9);
    EXPECT_NEAR(samples.back().x, start.x + 50, 1e-9);
}

TEST_F(PathPlanner6D, OverrideChangesOnlySegmentsWithRoomLeft) {
    struct Case {
        double length;
        size_t ticks;     // at full speed (100 mm/s)
        size_t changeAt;  // the output tick after which the override halves
        bool slowed;
    };
    // 0.6 mm is 8 ticks: 4 are left after the change, under the 10 a re-plan needs.
    for (const Case& k : {Case{0.6, 8, 3, false}, Case{20, 245, 20, true}}) {
        c.relativeSpeed = 1;
        SampleAction halve([&](size_t n) {
            if (n == k.changeAt) {
                c.relativeSpeed = 0.5;
            }
        });
        c.sampleObserver = &halve;
        const size_t before = ticks();
        run({at(0, 0), at(k.length, 0)}, true);
        // Every move ends with one window of draining ticks; taking off the ring's size leaves the
        // ticks the planner itself produced.
        const size_t inputs = ticks() - before - c.filter.ring.size();
        size_t expected = k.ticks;
        if (k.slowed) {
            const size_t fast = k.changeAt + 1;
            const double rest = k.length * double(k.ticks - fast) / double(k.ticks);
            // The rest of the segment is planned anew at 50 mm/s. For 20 mm, 21 of 245 ticks are
            // done, 18.29 mm remain and need 446.4 ticks, so 447; the total is 468.
            expected = fast + size_t(std::ceil(rest / 50 * kRate));
        }
        EXPECT_EQ(inputs, expected) << k.length;
        // The action lives only for this iteration, so the controller must not keep its address.
        c.sampleObserver = nullptr;
        run({at(k.length, 0), at(0, 0)}, false);
    }
}

// The motion checker over the samples an action saw and the machine's ticks since firstTick.
MotionReport checkMotion(QorControlFeed& c, FeedHarness& h, const SampleAction& action,
                         const PathPoint& start, size_t firstTick) {
    testsupport::MotionRecord record;
    record.start = start;
    record.samples = action.samples;
    // The samples begin with the action's first one, so firstTick has to be read just before the
    // same move for both records to cover the same time.
    record.ticks.assign(h.machine()->ticks().begin() + std::ptrdiff_t(firstTick), h.machine()->ticks().end());
    return MotionChecks(c, kRate).check(record);
}

TEST_F(PathPlanner6D, StopEndsTheMoveAfterItsRamp) {
    const PathPoint start = h.position();
    const size_t stopAt = 100;
    SampleAction stop([&](size_t n) {
        if (n == stopAt) {
            c.stopRequested = true;
        }
    });
    c.sampleObserver = &stop;
    const size_t firstTick = ticks();
    run({at(start.x, start.y), at(start.x + 200, start.y + 100)}, true);
    // The tick that saw the stop, then one window of standstill that brings the axes to rest.
    EXPECT_EQ(ticks() - firstTick, stopAt + 1 + c.filter.ring.size());
    // 101 ticks at 100 mm/s cover about 8.3 mm of the 223.6 mm path, so a stop that was honoured
    // leaves X far below half way.
    EXPECT_LT(h.position().x, start.x + 100);
    const MotionReport report = checkMotion(c, h, stop, start, firstTick);
    EXPECT_TRUE(report.passes()) << report.describe();
}

TEST_F(PathPlanner6D, PauseRestsAndGoesOn) {
    const PathPoint start = h.position();
    const size_t firstTick = ticks();
    SampleAction pause([&](size_t n) {
        if (n == 100) {
            c.paused = true;
        }
    });
    c.sampleObserver = &pause;
    // The operator resumes once the hold waits on the clock.
    const int sleeps = h.clock().sleepCount();
    std::thread resume([&] {
        // Both conditions are needed: paused alone is set while the axes still move, and clearing
        // it then could end the hold before they have come to rest.
        while (!c.paused || h.clock().sleepCount() == sleeps) {
            std::this_thread::yield();
        }
        c.paused = false;
    });
    run({at(start.x, start.y), at(start.x + 100, start.y)}, true);
    // The thread uses locals of this test by reference, so it has to end before they do.
    resume.join();
    const MotionReport report = checkMotion(c, h, pause, start, firstTick);
    EXPECT_TRUE(report.passes()) << report.describe();
    EXPECT_EQ(c.axes[kAxisX]->position, c.axes[kAxisX]->toSteps(start.x + 100));
    // At rest in the middle: two equal samples before the end.
    const auto& samples = pause.samples;
    // The path runs along X only, so two neighbouring samples with the same X mean standstill.
    const auto rest = std::adjacent_find(samples.begin(), samples.end(),
                                         [](const PathPoint& a, const PathPoint& b) { return a.x == b.x; });
    ASSERT_NE(rest, samples.end());
    // Below half way, so the standstill found is the hold and not the rest at the end of the path.
    EXPECT_LT(rest->x, start.x + 50);
}

TEST_F(PathPlanner6D, SharpCornerBlendsUnlessTheLastStopIsAMinuteOld) {
    const std::vector<PathPoint> corner = {at(0, 0, 200), at(20, 0, 200), at(20, 20, 200)};
    run(corner, true);
    EXPECT_EQ(flushes(), 1u);  // the end only: the corner was an edge blend
    SampleAction wait([&](size_t n) {
        if (n == 0) {
            // Puts the simulated clock 61 s ahead at the move's first sample, just past the
            // minute, so the last stop is too old by the time the corner is handled.
            h.clock().advance(h.clock().ticksOf(61000));
        }
    });
    c.sampleObserver = &wait;
    run(corner, true);
    // The count runs on from the first path: 1 before, plus 2 in this run.
    EXPECT_EQ(flushes(), 3u);  // a full stop at the corner, then the end
}

class PathPlanner6DCornerDelay : public PathPlanner6D {
  protected:
    // The delay is in milliseconds.
    PathPlanner6DCornerDelay() : PathPlanner6D([](QorControlPrefs& p) { p.corner_delay = 50; }) {}
};

TEST_F(PathPlanner6DCornerDelay, StopsExactlyOnEveryCorner) {
    const std::vector<PathPoint> squarePath = {at(0, 0, 200), at(30, 0, 200), at(30, 30, 200), at(0, 30, 200),
                                               at(0, 0, 200)};
    // The same square with a delay of almost nothing: the clock's difference is the delays alone.
    auto clockTime = [&](double delay) {
        c.cornerDelay = delay;
        const int64_t before = h.clock().current();
        run(squarePath, true);
        return double(h.clock().current() - before) / h.clock().rate();
    };
    const double nearlyNone = clockTime(1e-9);
    // Only the three inner corners wait, not the start or the end: 3 x 50 ms = 0.150 s. Travel and
    // ramps are the same in both runs and cancel out in the difference.
    EXPECT_NEAR(clockTime(50) - nearlyNone, 3 * 0.050, 1e-3);
    for (size_t i = 1; i + 1 < squarePath.size(); ++i) {
        // A blended corner would be cut short of its point, so a sample within 1e-9 of it on both
        // axes shows an exact stop.
        const bool passed = std::any_of(h.samples().begin(), h.samples().end(), [&](const PathPoint& s) {
            return std::fabs(s.x - squarePath[i].x) < 1e-9 && std::fabs(s.y - squarePath[i].y) < 1e-9;
        });
        EXPECT_TRUE(passed) << "corner " << i;
    }
}

class PathPlanner6DOrient : public PathPlanner6D {
  protected:
    PathPlanner6DOrient()
        : PathPlanner6D([](QorControlPrefs& p) {
              p.enable_orient = true;
              p.spline_interpolator = false;
          }) {}
};

TEST_F(PathPlanner6DOrient, COnlySegmentTakesItsTimeFromC) {
    QorControlAxis& cAxis = *c.axes[kAxisC];
    ASSERT_TRUE(cAxis.enabled);
    cAxis.maxSpeed = 2;
    run({at(5, 5, 10000, 0), at(5, 5, 10000, 1)}, false);
    // 1 rad at 2 rad/s takes 0.5 s, which is 610.35 ticks, rounded up to 611. The feed of 10000 is
    // so high that X and Y cannot set the time instead.
    EXPECT_EQ(inputTicks(), size_t(std::ceil(0.5 * kRate)));
    EXPECT_EQ(cAxis.position, cAxis.toSteps(1));
}

TEST_F(PathPlanner6DOrient, EndlessCTurnsTheShortWay) {
    auto& cAxis = static_cast<QorControlOrientationAxis&>(*c.axes[kAxisC]);
    // A range of 0 marks an endless C, which may cross the half turn; with limits the short way
    // would not always be open.
    ASSERT_EQ(cAxis.range, 0);
    cAxis.setSymmetric(false);
    ASSERT_NEAR(cAxis.maxLimit, M_PI, 1e-12);
    // From -170 to 170 degrees the short way is -20 degrees across the half turn, not +340; from
    // 170 to -170 it is +20.
    for (const double from : {-170.0, 170.0}) {
        cAxis.position = cAxis.toSteps(from * kRadiansPerDegree);
        const double start = h.position().c;
        const size_t first = h.samples().size();
        run({at(5, 5, 100, start), at(5, 5, 100, -from * kRadiansPerDegree)}, false);
        const double turn = h.samples().back().c - start;
        // The start was rounded to a whole step, so the exact turn is 20 degrees plus or minus
        // that rounding; the second term puts it back.
        EXPECT_NEAR(turn, (from < 0 ? -20 : 20) * kRadiansPerDegree + (from * kRadiansPerDegree - start),
                    1e-9)
            << from;
        // Checks the way as well as the end: a turn the long way round would pass through angles
        // far beyond 20 degrees from the start.
        for (size_t i = first; i < h.samples().size(); ++i) {
            EXPECT_LE(std::fabs(h.samples()[i].c - start), 20 * kRadiansPerDegree + 1e-3) << from;
        }
    }
}

class PathPlanner6DKnife : public PathPlanner6D {
  protected:
    PathPlanner6DKnife()
        : PathPlanner6D([](QorControlPrefs& p) {
              p.enable_orient = true;
              p.enable_mode_3d = true;
              // The Z range has to hold both the cutting height of -1 and the lifted height of 7
              // that the test expects.
              p.limit_min.z = -10;
              p.limit_max.z = 50;
              p.c_rot_limit = 720;  // a limited C: its limits from the angles
          }) {}
};

TEST_F(PathPlanner6DKnife, TurningNinetyDegreesLiftsTheKnife) {
    ASSERT_NE(static_cast<QorControlOrientationAxis&>(*c.axes[kAxisC]).range, 0);
    c.tangentialTool = true;
    c.currentTool = 1;
    ToolRecord& tool = c.tools[1];
    tool.useZ = true;
    tool.materialThickness = 2;
    tool.approachZ = 5;
    tool.upZ = 10;
    tool.downZ = -1;
    tool.offset = {};
    std::vector<PathPoint> points = {
        at(10, 10, 100, 0), at(20, 10, 100, 0), at(20, 20, 100, 95 * kRadiansPerDegree),
        at(20, 30, 100, 100 * kRadiansPerDegree), at(30, 30, 100, 100 * kRadiansPerDegree)};
    // Called directly and not through run(), because the test reads the heights written back into
    // its own array.
    c.movePath6D(int(points.size()), points.data(), true);
    // Lifted is the material thickness plus the approach height, 2 + 5 = 7. upZ is set to 10 so
    // that using it instead would show.
    const double lifted = 7, cutting = -1;
    // The 95 degree turn lies between the second and third points, so both of its ends are lifted.
    // The next turn is only 5 degrees and the last segment has none, so those points stay at
    // downZ.
    const double expected[] = {cutting, lifted, lifted, cutting, cutting};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].z, expected[i]) << i;
    }
}

TEST_F(PathPlanner6D, FeedAdaptionStepFollowsTheCurrent) {
    IntensityChannel& channel = c.intensityChannels[c.intensityChannel];
    channel.currentLimit = 10;
    struct Case {
        double current;
        double rate;  // A/ms; the forecast looks 33 ms ahead
        double step;
    };
    // Above the limit of 10 the step is negative and slows the cut, at the limit it is 0, and well
    // below it is positive. Nearer the limit the trend decides: 9.2 A speeds up only while
    // falling, and 9.7 A slows down only while rising.
    const Case cases[] = {
        {13, 0, -1.5},  {12, 0, -0.5},      {10.5, 0, -0.05},   {10, 0, 0},      {4, 0, 0.5},    {7, 0, 0.25},
        {8.5, 0, 0.05}, {9.2, -1e-4, 1e-4}, {9.7, 1e-4, -1e-4}, {9.7, -1e-4, 0}, {9.2, 1e-4, 0},
    };
    for (const Case& k : cases) {
        channel.current = k.current;
        channel.currentRate = k.rate;
        EXPECT_EQ(c.feedAdaptionStep(), k.step) << k.current << " " << k.rate;
    }
}

TEST_F(PathPlanner6D, AdaptiveFeedSlowsTheCutWhileTheCurrentIsHigh) {
    IntensityChannel& channel = c.intensityChannels[c.intensityChannel];
    channel.currentLimit = 10;
    channel.current = 13;
    // Nothing lowers the current during the move, so the feed drops on every tick. After n ticks
    // about n - 0.000375 n² full-feed ticks are covered, which reaches the needed 244.14 at about
    // n = 272.
    run({at(0, 0), at(20, 0)}, true);
    // Slowed by 1.5 x 4e-5 x maxAxisSpeed (0.075 mm/s) each tick: more than the 245 ticks at full feed.
    EXPECT_GT(inputTicks(), 270u);
    // Axes stop on whole steps, so the end may be off by up to one step.
    EXPECT_NEAR(h.position().x, 20, c.axes[kAxisX]->stepDistance);
}

TEST_F(PathPlanner6D, StraightMoveWithoutSplinesIsOneTwoPointRapid) {
    c.splineInterpolator = false;
    setPlcTrajectoryHook(countingHook);
    const int counter = c.pathCounter;
    c.moveLine3D({40, 30, 0}, 500, false, 0);
    EXPECT_EQ(g_hookCount, 2);
    // An address here shows that the hook got the six-axis points.
    EXPECT_NE(g_hookPoints, nullptr);
    // Only working paths raise the counter, and this move is a rapid.
    EXPECT_EQ(c.pathCounter, counter);
    const QorControlAxis& x = *c.axes[kAxisX];
    const QorControlAxis& y = *c.axes[kAxisY];
    EXPECT_EQ(x.position, x.toSteps(40));
    EXPECT_EQ(y.position, y.toSteps(30));
}

TEST_F(PathPlanner6DOrient, StraightMoveKeepsCUnderACorrection) {
    c.splineInterpolator = false;
    QorControlAxis& cAxis = *c.axes[kAxisC];
    cAxis.position = cAxis.toSteps(0.5);
    c.correctionApplied.c = 0.01;
    c.moveLine3D({40, 30, 0}, 500, false, 0);
    // C has to stay on the very step it stood on; taking the 0.01 in or out of the target would
    // turn it during a plain X/Y move.
    EXPECT_EQ(cAxis.position, cAxis.toSteps(0.5));
}

// Recorded ticks of whole paths.

struct RecordedPath {
    const char* what;
    std::vector<PathPoint> points;
    bool working;
    double feed;  // the fastest any segment may run (X, Y, Z)
};

// Sides of 50 mm, closed on the first point, which gives three inner corners of 90 degrees.
std::vector<PathPoint> squarePath(double f) {
    return {at(10, 10, f), at(60, 10, f), at(60, 60, f), at(10, 60, f), at(10, 10, f)};
}

std::vector<PathPoint> circlePath(double f) {
    std::vector<PathPoint> points;
    // Runs up to and including 100, so 101 points close the circle. Each chord is about 2.51 mm,
    // some 21 ticks at 150 mm/s, with a 3.6 degree change of direction between chords.
    for (int i = 0; i <= 100; ++i) {
        const double t = 2 * M_PI * i / 100;
        points.push_back(at(100 + 40 * std::cos(t), 100 + 40 * std::sin(t), f));
    }
    return points;
}

std::vector<PathPoint> turningPath(double f) {
    std::vector<PathPoint> points = {at(10, 10, f), at(30, 10, f), at(30, 40, f), at(35, 45, f)};
    // Radians. The last segment is only 7.07 mm long while C turns back by 2 rad: at 100 mm/s that
    // would take about 28 rad/s, so there the rotary axes' speeds matter and not just the feed.
    const double abc[][3] = {{0, 0, 0}, {0.5, 0.2, 1.0}, {1.0, 0.6, 2.5}, {0.2, 0.1, 0.5}};
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].a = abc[i][0];
        points[i].b = abc[i][1];
        points[i].c = abc[i][2];
    }
    return points;
}

// Every commanded tick within the feed and the axes' speeds, and every output the mean of the last
// N commanded positions (N the filter's ring).
void checkAgainstCommands(const TappedMachine& m, const RecordedPath& path, size_t firstCall,
                          size_t firstSample, const PathPoint& start) {
    const FilterTap& tap = *m.controller;
    // Read after the move, so this check has to follow its path directly, before another move can
    // size the ring anew.
    const size_t n = tap.filter.ring.size();
    std::vector<std::vector<double>> commanded(6);
    std::vector<double> position(6);
    for (int k = 0; k < 6; ++k) {
        position[size_t(k)] = start.*testsupport::axisField(k);
    }
    std::vector<PathPoint> means;
    double worstFeed = 0;
    for (size_t i = firstCall; i < tap.calls.size(); ++i) {
        const FilterTap::Call& call = tap.calls[i];
        // Calls with a command of 2 or less are left out of the sums; the size check below then
        // demands one output sample for each call that was kept.
        if (call.command <= 2) {
            continue;
        }
        const PathPoint& s = call.sample;
        // Travel per tick times ticks per second gives mm/s. Only the excess over the path's feed
        // is kept, so 0 means the limit held.
        worstFeed = std::max(worstFeed, std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) * kRate - path.feed);
        PathPoint mean = restingPathPoint();
        for (int k = 0; k < 6; ++k) {
            const double step = s.*testsupport::axisField(k);
            EXPECT_LE(std::fabs(step) * kRate, tap.axes[k]->maxSpeed + 1e-9) << path.what << " axis " << k;
            position[size_t(k)] += step;
            std::vector<double>& history = commanded[size_t(k)];
            history.push_back(position[size_t(k)]);
            double sum = 0;
            for (size_t back = 0; back < n; ++back) {
                // Until n positions exist, the missing ones count as the start, as if the axes had
                // long stood there. With n = 4, start 0 and positions 1 and 2, the mean is (2 + 1
                // + 0 + 0) / 4 = 0.75.
                sum += back < history.size() ? history[history.size() - 1 - back]
                                             : start.*testsupport::axisField(k);
            }
            mean.*testsupport::axisField(k) = sum / double(n);
        }
        means.push_back(mean);
    }
    EXPECT_LE(worstFeed, 1e-9) << path.what;
    const std::vector<PathPoint>& samples = m.recorder.samples;
    // Has to end the check on a mismatch, because the loop below indexes the samples by the number
    // of means.
    ASSERT_EQ(samples.size() - firstSample, means.size()) << path.what;
    double worst = 0;
    for (size_t i = 0; i < means.size(); ++i) {
        for (int k = 0; k < 6; ++k) {
            worst = std::max(worst, std::fabs(samples[firstSample + i].*testsupport::axisField(k) -
                                              means[i].*testsupport::axisField(k)));
        }
    }
    EXPECT_LT(worst, 1e-9) << path.what;
}

// Takes the path by value, since movePath6D writes into its points and callers pass const tables.
void checkRecordedPath(TappedMachine& m, RecordedPath path) {
    FilterTap& tap = *m.controller;
    const PathPoint start = m.position();
    // The tap, the recorder and the machine add up over all paths on this controller, so these
    // marks, taken before the move, cut out this path's share.
    const size_t firstCall = tap.calls.size(), firstSample = m.recorder.samples.size();
    const size_t firstTick = m.machine->ticks().size();
    tap.movePath6D(int(path.points.size()), path.points.data(), path.working);
    ASSERT_GT(m.recorder.samples.size(), firstSample) << path.what;
    testsupport::MotionRecord record;
    record.start = start;
    record.samples.assign(m.recorder.samples.begin() + std::ptrdiff_t(firstSample), m.recorder.samples.end());
    record.ticks.assign(m.machine->ticks().begin() + std::ptrdiff_t(firstTick), m.machine->ticks().end());
    const MotionReport report = MotionChecks(tap, kRate).check(record);
    EXPECT_TRUE(report.passes()) << path.what << "\n" << report.describe();
    checkAgainstCommands(m, path, firstCall, firstSample, start);
}

// Brings the axes to a path's first point before checkRecordedPath takes its marks, so the
// approach stays out of the record.
void moveTo(TappedMachine& m, const PathPoint& point) {
    std::vector<PathPoint> path = {m.position(), point};
    path[1].f = 10000;
    m.controller->movePath6D(2, path.data(), false);
}

TEST(PathPlanner6DRecorded, PathsKeepFeedsLimitsAndTheFilter) {
    TappedMachine m([](QorControlPrefs& p) {
        p.enable_orient = true;
        p.enable_a_axis = true;
        p.enable_b_axis = true;
        p.c_rot_limit = 720;
        p.spline_interpolator = false;
    });
    // With either axis off, the path that turns A, B and C would not put it to the test.
    ASSERT_TRUE(m.controller->axes[kAxisA]->enabled);
    ASSERT_TRUE(m.controller->axes[kAxisB]->enabled);
    const RecordedPath paths[] = {
        {"square, edge blends", squarePath(200), true, 200},
        {"circle of 100 points", circlePath(150), true, 150},
        {"A, B and C turning", turningPath(100), true, 100},
    };
    for (const RecordedPath& path : paths) {
        moveTo(m, path.points.front());
        checkRecordedPath(m, path);
    }
    // Set only after the paths above, which need their corners blended; from here on the square
    // stops at each inner corner.
    m.controller->cornerDelay = 20;
    moveTo(m, at(10, 10));
    checkRecordedPath(m, {"square, full stops", squarePath(200), true, 200});
    // No axis gets near 10000 mm/s, so what this rapid really tests is the speed limit of each
    // axis.
    checkRecordedPath(m, {"rapid", {m.position(), at(900, 700, 10000)}, false, 10000});
}

TEST(PathPlanner6DRecorded, RapidTakesAboutTheTrapezoidTime) {
    TappedMachine m([](QorControlPrefs& p) { p.rapids_acc_time = 5; });
    FilterTap& tap = *m.controller;
    const QorControlAxis& x = *tap.axes[kAxisX];
    const double length = 500;
    const double v = x.maxSpeed, a = std::min(x.maxAcceleration, x.maxDeceleration);
    // Both ramps together cost v / a more than running the whole length at v. With v = 1000, a =
    // 5000 and 500 mm that is 0.5 + 0.2 = 0.7 s. It holds while the length is at least v² / a, so
    // that full speed is reached.
    const double trapezoid = length / v + v / a;
    checkRecordedPath(m, {"straight rapid", {at(0, 0, 10000), at(length, 0, 10000)}, false, 10000});
    const double seconds = double(m.recorder.samples.size()) / kRate;
    EXPECT_LE(seconds, 1.05 * trapezoid);
    // The trapezoid is the shortest time the axis allows, so a faster move would mean that a limit
    // was broken.
    EXPECT_GE(seconds, trapezoid);
}

TEST(PathPlanner6DRecorded, RaisedOverrideStaysWithinWhatTheWindowWasSizedFor) {
    TappedMachine m(nullptr);
    FilterTap& tap = *m.controller;
    tap.relativeSpeed = 0.5;
    SampleAction raise([&](size_t n) {
        // This observer takes the place of the machine's recorder, so it passes each sample on;
        // checkRecordedPath reads only the recorder.
        m.recorder.samples.push_back(raise.samples.back());
        if (n == 50) {
            tap.relativeSpeed = 1;
        }
    });
    tap.sampleObserver = &raise;
    // Planned at 500 mm/s; the raise to 1000 may not speed any axis beyond that.
    checkRecordedPath(m, {"override raised mid-move", {at(0, 0, 1000), at(400, 0, 1000)}, true, 500});
}

}  // namespace
