// Cut lines on the simulated bus machine: broken and empty lines, clamping with the chained depth,
// the single point's pulse, script tools that only run their scripts, the sections and corner dwells
// of the spline interpolator, the speeds of the first and last section, the speed limit, and whole
// lines judged by the motion checker in both interpolation modes.
#include "tests/control/point_path_fixture.h"

#include <algorithm>
#include <string>

namespace {

using namespace pointpath;

// The list is made with its full count first, because std::copy writes into existing points and
// does not grow the vector.
PointList line(const std::vector<point3d>& points) {
    PointList list(int(points.size()));
    std::copy(points.begin(), points.end(), list.points.begin());
    return list;
}

// Offsets from the rig's origin, so the paths below read as if they began at 0, 0.
point3d from(double x, double y, double z = 0) {
    return {kOriginX + x, kOriginY + y, z};
}

// A closed square of side 25 counter-clockwise from the start. Its corners, like the start, lie on the
// step grid (25 mm is a whole number of steps), so where one planner hands over to the next no
// rounding to steps shows as a jump between their samples.
std::vector<point3d> squareLoop() {
    return {from(0, 0), from(25, 0), from(25, 25), from(0, 25), from(0, 0)};
}

// The spline flag picks the interpolation mode. Rounding and corner dwell are off, so a test that
// needs either switches it on itself and its other results do not depend on them.
class ControllerPathExecution : public MotionFixture {
  protected:
    explicit ControllerPathExecution(bool spline = true, const FeedHarness::Adjust& more = nullptr)
        : MotionFixture(spline, more) {
        c.roundCorners = 0;
        c.cornerDelay = 0;
    }
};

// The same set-up with the spline interpolator off.
class ControllerPathExecutionBlending : public ControllerPathExecution {
  protected:
    ControllerPathExecutionBlending() : ControllerPathExecution(false) {}
};

TEST_F(ControllerPathExecution, EmptyNullAndBrokenLinesOnlyZeroTheLengthDone) {
    PointList null(3);
    // The count stays 3 while the vector is empty, so a loop trusting the count would read past
    // the end.
    null.points.clear();  // a count without points
    const point3d nan{NAN, kOriginY, 0};
    struct Case {
        const char* what;
        PointList path;
        double speed;
        bool logged;
    };
    const Case cases[] = {
        {"empty", PointList{}, 100, false},
        {"null", null, 100, false},
        {"a NaN point", line({from(0, 0), nan, from(10, 0)}), 100, true},
        {"an infinite Z", line({from(0, 0), from(10, 0, INFINITY)}), 100, true},
        {"a NaN speed", line({from(0, 0), from(10, 0)}), NAN, true},
    };
    plainTool();
    for (const Case& k : cases) {
        // A value other than 0, so the check below proves that the call wrote the zero.
        c.pathLengthDone = 7;
        // Broken input must add to the log, while an empty path is no error and must leave it as
        // it was.
        const std::string log = h.log();
        const size_t before = ticks();
        c.movePath(k.path, k.speed, 10000, false);
        EXPECT_EQ(c.pathLengthDone, 0) << k.what;
        EXPECT_EQ(ticks(), before) << k.what;
        EXPECT_TRUE(g_planned.empty()) << k.what;
        EXPECT_FALSE(c.toolEnabled) << k.what;
        EXPECT_EQ(h.log() != log, k.logged) << k.what;
    }
    // Points are counted from 0 in the message: the bad one is the second of three.
    EXPECT_NE(h.log().find("Path refused: point 1 is nan"), std::string::npos);
}

TEST_F(ControllerPathExecution, PointsBeyondTheLimitsAreClampedAndChainedBridgesKeepTheirDepth) {
    // With the lower Z limit at 0, the middle point at -0.005 lies just below it. An ordinary path
    // has it raised to 0; a chained one keeps the depth. X at 1700 is cut to the 1500 limit in
    // both cases.
    c.axes[kAxisZ]->minLimit = 0;
    c.autoToolZ = false;
    struct Case {
        bool chained;
        double bridgeZ;
    };
    for (const Case& k : {Case{false, 0}, Case{true, -0.005}}) {
        g_planned.clear();
        c.chainedPath = k.chained;
        c.movePath(line({from(0, 0), from(10, 0, -0.005), {1700, kOriginY, 0}}), 100, 10000, true);
        ASSERT_GE(g_planned.size(), 1u);
        const std::vector<point3d>& run = g_planned.back().points;
        ASSERT_EQ(run.size(), 3u) << k.chained;
        EXPECT_EQ(run[1].z, k.bridgeZ) << k.chained;
        EXPECT_EQ(run[2].x, 1500) << k.chained;
        // Switched off before the move back, so that move does not run as part of a chain.
        c.chainedPath = false;
        c.moveTo(from(0, 0), 500);
    }
}

TEST_F(ControllerPathExecution, SinglePointMovesSwitchesPulsesWhereItStandsAndSwitchesOff) {
    ToolRecord& t = plainTool();
    IntensityChannel& channel = c.intensityChannels[c.intensityChannel];
    channel.interpAxis = 8;
    // Gives the length of the pulse: five samples with the tool on.
    channel.singlePulseIntensity = 5;
    // The offset is added to the target, so the axes stand at 30 + 3 and 10 + 4 from the origin.
    c.toolOffset = {3, 4, 0};
    SampleWatch watch(c, h);
    c.movePath(line({from(30, 10)}), 100, 10000, false);
    EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, kOriginX + 33));
    EXPECT_EQ(steps(kAxisY), stepsOf(kAxisY, kOriginY + 14));
    EXPECT_FALSE(c.toolEnabled);
    std::vector<SeenSample> pulses;
    for (const SeenSample& s : watch.seen) {
        if (s.toolOn) {
            pulses.push_back(s);
        }
    }
    ASSERT_EQ(pulses.size(), 5u);
    // The pulse must not move the machine: each sample repeats the position where the axes stand,
    // with the tool's speed limit as its feed.
    for (const SeenSample& s : pulses) {
        EXPECT_EQ(s.sample.x, at(kAxisX));
        EXPECT_EQ(s.sample.y, at(kAxisY));
        EXPECT_EQ(s.sample.f, t.speedLimit);
    }
    // The last write to any output is the tool's own being switched off.
    EXPECT_EQ(h.machine()->callsOf(DriverCall::WriteOutput).back(),
              (RecordedCall{DriverCall::WriteOutput, kToolOutput, 0}));
}

TEST_F(ControllerPathExecution, ScriptToolWithOnePointOrTwoClosePointsMovesNothing) {
    ToolRecord& t = plainTool();
    h.prefs().enable_orient = false;
    // Half the filter precision apart, so the two points count as one.
    const double close = c.filterPrecision / 2;
    struct Case {
        PointList path;
        bool scripts;
        bool moves;
    };
    const Case cases[] = {
        {line({from(30, 10)}), true, false},
        {line({from(30, 10), from(30 + close, 10)}), true, false},
        {line({from(30, 10)}), false, true},
    };
    for (const Case& k : cases) {
        t.useToolScripts = k.scripts;
        c.moveTo(from(0, 0), 500);
        g_planned.clear();
        // Zeroed after the move to the origin, so a nonzero value below can have come from
        // movePath() alone. The same point without scripts is the counter-example that does move.
        c.lastCommandedPoint = restingPathPoint();
        const size_t before = ticks();
        c.movePath(k.path, 100, 10000, false);
        EXPECT_EQ(ticks() > before, k.moves) << k.path.count << k.scripts;
        EXPECT_EQ(g_planned.empty(), !k.moves) << k.path.count << k.scripts;
        EXPECT_FALSE(c.toolEnabled) << k.path.count << k.scripts;
        // The scripts see where the line starts.
        EXPECT_EQ(c.lastCommandedPoint.x, k.scripts ? kOriginX + 30 : 0) << k.path.count;
        EXPECT_EQ(c.lastCommandedPoint.y, k.scripts ? kOriginY + 10 : 0) << k.path.count;
    }
}

TEST_F(ControllerPathExecution, ClosedSquareRunsInFourSectionsWithADwellAfterTheFirstThreeCorners) {
    plainTool();
    c.cornerDelay = 200;
    c.moveTo(from(0, 0), 500);
    g_planned.clear();
    SampleWatch watch(c, h);
    c.movePath(line(squareLoop()), 100, 10000, false);
    // Read straight after the return, so a dwell after the last section would show in it.
    const int64_t end = h.clock().current();

    const std::vector<PlannedPath> sections = cuts();
    ASSERT_EQ(sections.size(), 4u);
    ASSERT_FALSE(watch.seen.empty());
    const int64_t dwell = h.clock().ticksOf(c.cornerDelay);
    // Begins at the second section, since the first has no corner of this path before it.
    for (size_t k = 1; k < sections.size(); ++k) {
        // The last sample before the section was handed over: nothing moved from there to it.
        int64_t lastSample = 0;
        for (const SeenSample& s : watch.seen) {
            if (s.at < sections[k].at) {
                lastSample = s.at;
            }
        }
        // The gap between the last sample of one section and the planning of the next must hold
        // the whole dwell, and at most 5 more in the unit of cornerDelay for the other work at the
        // corner.
        EXPECT_GE(sections[k].at - lastSample, dwell) << k;
        EXPECT_LT(sections[k].at - lastSample, dwell + h.clock().ticksOf(5)) << k;
    }
    // The end of the closed path gets no dwell, although it meets the start at a right angle.
    EXPECT_LT(end - watch.seen.back().at, dwell / 2);
    EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, kOriginX));
    EXPECT_EQ(steps(kAxisY), stepsOf(kAxisY, kOriginY));
}

TEST_F(ControllerPathExecution, VertexCosinesDecideTheSections) {
    plainTool();
    c.smoothCheckDist = 1;
    // A vertex whose cosine is below 0.8 is an edge. With rounding on, only one below the blend
    // cosine of -0.5 still splits the path: 0.7 no longer does, -0.6 does. A bend of 0.85 lies on
    // the smooth side, and it is the 20 mm segments beside it that make it a corner.
    c.cosMinEdgeAngle = 0.8;
    c.cosBlendAngle = -0.5;
    struct Case {
        const char* what;
        double cosine;
        double side;  // segment length, mm
        double round;
        size_t sections;
    };
    const Case cases[] = {
        {"long segments bias a gentle bend into a corner", 0.85, 20, 0, 2},
        {"short segments do not", 0.85, 5, 0, 1},
        {"a gentler bend stays smooth beside long ones", 0.95, 20, 0, 1},
        {"an edge", 0.7, 5, 0, 2},
        {"rounding takes the edge", 0.7, 20, 0.5, 1},
        {"rounding keeps the blend corners", -0.6, 1, 0.5, 2},
    };
    for (const Case& k : cases) {
        c.roundCorners = k.round;
        // The first segment runs along +X, so this angle is both the bend and the heading of the
        // second segment; a cosine of 0.7 is about 45.6 degrees.
        const double angle = std::acos(k.cosine);
        const point3d corner = from(k.side, 0);
        const point3d end{corner.x + k.side * std::cos(angle), corner.y + k.side * std::sin(angle), 0};
        c.moveTo(from(0, 0), 500);
        g_planned.clear();
        c.movePath(line({from(0, 0), corner, end}), 100, 10000, false);
        EXPECT_EQ(cuts().size(), k.sections) << k.what;
    }
}

// Rising 1.76 over 10 mm is a slope of about 10 degrees, then it falls by the same. To the right
// the heading goes from 10 to -10 degrees, through 0. To the left it goes from 170 to 190, which a
// limited C can only reach by turning back 340 degrees, so the path is split there.
TEST_F(ControllerPathExecution, LimitedCMakesAnyVertexWhereItMustTurnTheLongWayACorner) {
    limitCAxis();
    ToolRecord& t = plainTool();
    t.tangential = true;
    c.tangentialTool = true;
    // The same bend of 20 degrees across 180 degrees of heading, then across 0.
    for (const double way : {-1.0, 1.0}) {
        // Starting at 40 leaves room for the 20 mm to either side.
        const point3d start = from(40, 0);
        c.moveTo(start, 500);
        g_planned.clear();
        c.movePath(line({start, {start.x + 10 * way, start.y + 1.76, 0}, {start.x + 20 * way, start.y, 0}}),
                   50, 10000, false);
        EXPECT_EQ(cuts().size(), way < 0 ? 2u : 1u) << way;
    }
}

TEST_F(ControllerPathExecution, KnifeApproachesItsStartAlongTheStartDirectionWithCTurned) {
    ToolRecord& t = plainTool();
    t.tangential = true;
    // The tangential mode is set on the controller as well as on the tool record.
    c.tangentialTool = true;
    c.toolTangentialOffset = 2;
    // The offset shifts the whole approach by 1 in X and Y, on top of the 2 mm along the path's
    // heading: the approach ends at X + 1 and Y + 3.
    c.toolOffset = {1, 1, 0};
    const point3d start = from(50, 50);
    c.movePath(line({start, {start.x, start.y + 25, 0}, {start.x, start.y + 50, 0}}), 100, 10000, false);
    ASSERT_FALSE(g_planned.empty());
    // The approach is the first path planned, a line ending 2 mm along +Y from the offset start.
    const PlannedPath& approach = g_planned.front();
    // The knife is still up on the approach.
    ASSERT_FALSE(approach.toolOn);
    ASSERT_FALSE(approach.points.empty());
    EXPECT_NEAR(approach.points.back().x, start.x + 1, 1e-9);
    EXPECT_NEAR(approach.points.back().y, start.y + 2 + 1, 1e-9);
    // The path leaves along +Y, so C must stand at 90 degrees, to within one of its steps.
    EXPECT_NEAR(h.position().c, M_PI / 2, c.axes[kAxisC]->stepDistance);
}

TEST_F(ControllerPathExecution, OnlyTheFirstOfSeveralSectionsRunsAtTheDownSpeed) {
    ToolRecord& t = plainTool();
    t.limitZEntrySpeed = true;
    t.downSpeed = 10;
    struct Case {
        std::vector<point3d> path;
        std::vector<double> fastest;  // per section
    };
    // The down speed of 10 applies when other sections follow; a path of one section runs at the
    // full 100 from its start.
    const Case cases[] = {
        {{from(0, 0), from(40, 0)}, {100}},
        {{from(0, 0), from(40, 0), from(40, 40)}, {10, 100}},
    };
    for (const Case& k : cases) {
        c.moveTo(from(0, 0), 500);
        g_planned.clear();
        SampleWatch watch(c, h);
        c.movePath(line(k.path), 100, 10000, false);
        const std::vector<PlannedPath> sections = cuts();
        std::vector<double> fastest(sections.size(), 0.0);
        for (const SeenSample& s : watch.seen) {
            // Searched from the last section back, so a sample goes to the latest section that had
            // begun by then. Samples from before the first section match none and are left out.
            for (size_t i = sections.size(); i-- > 0;) {
                if (s.at >= sections[i].at) {
                    fastest[i] = std::max(fastest[i], s.sample.f);
                    break;
                }
            }
        }
        // Must hold before the loop below indexes both lists.
        ASSERT_EQ(fastest.size(), k.fastest.size()) << k.path.size();
        for (size_t i = 0; i < fastest.size(); ++i) {
            EXPECT_NEAR(fastest[i], k.fastest[i], k.fastest[i] * 1e-3) << k.path.size() << " section " << i;
        }
    }
}

TEST_F(ControllerPathExecutionBlending, SpeedLimitCutsTheSpeedAndNeverFallsBelowTheStartSpeed) {
    // Set far above the speeds below, so the tool's own limit does not decide any case.
    plainTool().speedLimit = 100000;
    struct Case {
        double speed, limit, startSpeed, feed;
    };
    const Case cases[] = {
        {20000, 15000, 12000, 10000},  // above 10000: 10000, whatever the start speed
        {50, 10, 20, 20},              // below the start speed: the start speed
        {50, 10000, 3.33, 50},
    };
    for (const Case& k : cases) {
        c.startSpeed = k.startSpeed;
        c.moveTo(from(0, 0), 500);
        g_planned.clear();
        c.movePath(line({from(0, 0), from(30, 0), from(30, 30)}), k.speed, k.limit, false);
        ASSERT_FALSE(g_planned.empty());
        const std::vector<PathPoint>& run = g_planned.back().points6;
        // The two points after the first are read below, so the run must hold three.
        ASSERT_GE(run.size(), 3u);
        EXPECT_EQ(run[1].f, k.feed) << k.speed << " " << k.limit;
        EXPECT_EQ(run[2].f, k.feed) << k.speed << " " << k.limit;
    }
}

// The square and a tangential knife's line, whole, in both modes: every axis ends on its step and
// keeps its limits. The knife's tool has no outputs of its own, so its corners are turned lifted.
class ControllerPathExecutionChecked : public ControllerPathExecution,
                                       public ::testing::WithParamInterface<bool> {
  protected:
    // The parameter can be read here because the test framework sets it before it constructs the
    // fixture.
    ControllerPathExecutionChecked() : ControllerPathExecution(GetParam()) {}
};

TEST_P(ControllerPathExecutionChecked, SquareAndKnifeLineKeepTheAxesWithinTheirLimits) {
    struct Case {
        const char* what;
        std::vector<point3d> path;
        bool knife;
    };
    const Case cases[] = {
        {"square", squareLoop(), false},
        {"knife", {from(0, 0), from(37.5, 0), from(50, 25), from(25, 37.5), from(25, 62.5)}, true},
    };
    // A one-way knife on an endless C, so the samples' headings are the axis's angles.
    QorControlOrientationAxis& axis = static_cast<QorControlOrientationAxis&>(*c.axes[kAxisC]);
    axis.symmetric = false;
    // One full turn, from -180 to 180 degrees.
    axis.minLimit = -M_PI;
    axis.maxLimit = M_PI;
    for (const Case& k : cases) {
        ToolRecord& t = plainTool();
        t.tangential = c.tangentialTool = k.knife;
        // A symmetric knife could be turned by half a turn and cut the same, and C would then
        // differ from the heading in the samples.
        t.symmetric = !k.knife;
        t.outputCount = k.knife ? 0 : 1;
        // The move to the start is made before the marks below are taken, so the record that is
        // judged holds the cut alone.
        c.moveTo(k.path.front(), 500);
        const PathPoint start = h.position();
        const size_t firstSample = h.samples().size(), firstTick = ticks();
        c.movePath(line(k.path), 150, 10000, false);
        ASSERT_GT(ticks(), firstTick) << k.what;
        // Compared in whole steps, with no tolerance.
        EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, k.path.back().x)) << k.what;
        EXPECT_EQ(steps(kAxisY), stepsOf(kAxisY, k.path.back().y)) << k.what;
        const testsupport::MotionReport report = judge(start, firstSample, firstTick);
        EXPECT_TRUE(report.passes()) << k.what << "\n" << report.describe();
        EXPECT_FALSE(c.toolEnabled) << k.what;
    }
}

// Bool() yields false and true; the function puts the mode's name in the test's name instead of an
// index.
INSTANTIATE_TEST_SUITE_P(BothModes, ControllerPathExecutionChecked, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Spline" : "Blending";
                         });

}  // namespace
