/*
 * Checks the geometry a controller applies to a path before it moves: dividing into steps, easing
 * corners, trimming and extending ends, tool offsets, knife headings and the records handed on for
 * motion. Each test gets its own controller from the fixture, changes settings directly on its
 * fields, calls a single geometry method or a free function, and compares the answer with points
 * worked out by hand. No motion is run here. Several tests change the settings as they go, so the
 * order of their checks matters. Point lists are copied into plain vectors for comparison.
 */
#include "control/controller.h"
#include "geometry/angles.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"
#include "tests/control/controller_fixture.h"
#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace point_math;

// The settings chosen here carry the expected numbers of the tests: a step of 1 mm turns 10 mm
// into ten steps, and 30 degrees is the angle from which a corner counts as an edge. Changing one
// of them shifts the counts and coordinates written out below.
class PathGeometry : public testsupport::ControllerTest {
  protected:
    PathGeometry() {
        control.smoothCheckDist = 1;
        control.smoothTolerance = 0.05;
        control.filterPrecision = 0.5;
        control.cosMinEdgeAngle = std::cos(kPi / 6);
    }

    // The cast is unchecked, so it relies on the kAxisC slot holding an orientation axis. It
    // returns a reference, so limits set through it act on the controller under test.
    QorControlOrientationAxis& cAxis() {
        return static_cast<QorControlOrientationAxis&>(*control.axes[kAxisC]);
    }

    // Takes just the first count entries, since the storage behind a list may be longer than its
    // valid part. The copy also stays as it is when a later call prepares another path.
    static PointVector pointsOf(const PointList& list) {
        return PointVector(list.points.begin(), list.points.begin() + list.count);
    }

    // The list is sized before the copy because std::copy writes into existing elements and does
    // not grow the target.
    static PointList listOf(const PointVector& points) {
        PointList list(int(points.size()));
        std::copy(points.begin(), points.end(), list.points.begin());
        return list;
    }

    // Built before the constructor body runs, although it is declared below it, so the body can
    // already set its fields.
    QorControl control{*prefs, true};
};

bool finite(const point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

TEST_F(PathGeometry, TwoPointsAreDividedEvenly) {
    const PointVector line = {{0, 0, 0}, {10, 0, 0}};
    const PointVector prepared = pointsOf(control.preparePath(2, line.data()));
    ASSERT_EQ(prepared.size(), 11u);
    // Both ends are included: ten steps of 1 mm make eleven points, at x = 0 to 10.
    for (int i = 0; i <= 10; ++i) {
        EXPECT_TRUE(nearPoint(prepared[i], {double(i), 0, 0}, 1e-12)) << i;
    }
}

// The Part's short answers for too little or degenerate input: counts, and never NaN.
TEST_F(PathGeometry, BadInputGivesShortAnswers) {
    // The counts follow from steps plus one. The repeated inner point gives 5 steps, then 1 for
    // the zero-length segment, then 5 more, so 11 steps and 12 points. The collinear path has 2 +
    // 2 steps and thus 5 points. Three equal points keep one step for each of their two empty
    // segments.
    const struct {
        const char* name;
        PointVector points;
        int count;
    } cases[] = {
        {"no points", {}, 0},
        {"one point", {{1, 2, 3}}, 1},
        {"two equal points: at least four steps", {{1, 2, 3}, {1, 2, 3}}, 5},
        {"three equal points", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 3},
        {"repeated inner point", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 5, 0}}, 12},
        {"collinear", {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, 5},
    };
    for (const auto& c : cases) {
        const PointList& prepared = control.preparePath(int(c.points.size()), c.points.data());
        EXPECT_EQ(prepared.count, c.count) << c.name;
        for (int i = 0; i < prepared.count; ++i) {
            EXPECT_TRUE(finite(prepared.points[i])) << c.name << " " << i;
            // The std::string makes this a comparison of text; two char pointers would be compared
            // by address. The y values must be exactly 0, because a spline through collinear
            // points has no reason to leave the line.
            if (c.name == std::string("collinear")) {
                EXPECT_EQ(prepared.points[i].y, 0) << i;
            }
        }
    }
    SplineFit fit;
    // The count of 2 limits the call to the first two of the three equal points in cases[3]. The
    // index ties these checks to the order of the table above, so a new case belongs at its end.
    EXPECT_FALSE(control.fitSpline(2, cases[3].points.data(), nullptr, fit));
    EXPECT_EQ(fit.count, 0);
    EXPECT_TRUE(control.presmoothCorners(2, cases[3].points.data()).empty());
    EXPECT_EQ(control.startTangent(1, cases[1].points.data()).x, 0);
    EXPECT_EQ(control.pathTail(1, cases[1].points.data(), 5), nullptr);
    EXPECT_EQ(control.pathTail(2, cases[2].points.data(), 5e-7), nullptr);
    EXPECT_TRUE(control.buildOrientedPath(0, nullptr, 100).empty());
}

// The sides are 30 and 2 mm. The added point lies a quarter of the long side before the corner, at
// 30 - 7.5 = 22.5. The corner itself moves a third of the way to its nearest point on the line
// from a to b, which is about (29.87, 1.99), and so ends near (29.96, 0.66).
TEST_F(PathGeometry, UnequalCornerGainsAQuarterPointAndIsPulledTowardTheChord) {
    const point3d a{0, 0, 0}, c{30, 0, 0}, b{30, 2, 0};
    const PointVector path = {a, c, b};
    point3d chord;
    closestPointOnSegment(chord, c, a, b);
    const PointVector expected = {a, {22.5, 0, 0}, scaled(sum(scaled(c, 2), chord), 1.0 / 3), b};
    EXPECT_TRUE(samePoints(control.presmoothCorners(3, path.data()), expected));

    // With sides of 30 and 6 mm the result differs: the added point is 1.5 mm before the corner,
    // and the corner slides 0.3 mm along the second side instead of toward the chord.
    const PointVector longSides = {{0, 0, 0}, {30, 0, 0}, {30, 6, 0}};
    const PointVector eased = {longSides[0], {28.5, 0, 0}, {30, 0.3, 0}, longSides[2]};
    EXPECT_TRUE(samePoints(control.presmoothCorners(3, longSides.data()), eased)) << "both sides long";
}

// Three segments of 20 mm at 1 mm a step give 60 steps and 61 points, so index k on the first
// segment is also its distance in mm from the start.
TEST_F(PathGeometry, LongSegmentsStayOnTheirChordBetweenTheirEnds) {
    const PointVector path = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {40, 20, 0}};
    control.smoothTolerance = 10;  // so the points next to the ends follow the spline unclamped
    const PointVector prepared = pointsOf(control.preparePath(4, path.data()));
    ASSERT_EQ(prepared.size(), 61u);
    // A separate fit of the same four points supplies the expected positions, evaluated k mm into
    // segment 0.
    SplineBuffers buffers;
    SplineFit fit;
    ASSERT_TRUE(fitHermiteSpline(buffers, 4, path.data(), nullptr, fit));
    for (int k = 1; k < 20; ++k) {
        if (k == 1 || k == 19) {
            EXPECT_TRUE(nearPoint(prepared[k], splinePoint(fit, path[0], 0, k), 1e-12)) << k;
            // Shows that the spline really leaves the chord here; otherwise the comparison above
            // would also pass for points lying on the straight line.
            EXPECT_NE(prepared[k].y, 0) << k;
        } else {
            EXPECT_EQ(prepared[k].y, 0) << k;
        }
    }
    // The same path with a small tolerance: point 19 must end up exactly 0.01 mm off the chord,
    // which tells a clamp to the tolerance apart from a snap onto the chord.
    control.smoothTolerance = 0.01;
    const PointVector tight = pointsOf(control.preparePath(4, path.data()));
    point3d onChord;
    closestPointOnSegment(onChord, tight[19], path[0], path[1]);
    EXPECT_NEAR(distance(tight[19], onChord), 0.01, 1e-12) << "pulled back to the tolerance";
}

TEST_F(PathGeometry, PreparedPointsStayWithinTheToleranceOfTheChords) {
    // The fixed seed makes the fifty paths the same on each run with a given standard library, so
    // a failing trial can be repeated.
    std::mt19937 random(26);
    std::uniform_real_distribution<double> length(2, 5), turn(-2.5, 2.5), rise(-0.5, 0.5);
    for (int trial = 0; trial < 50; ++trial) {
        // Segments of comparable length, so that no corner is eased and the chords are the given ones.
        PointVector path = {{0, 0, 0}};
        double angle = 0;
        for (int i = 0; i < 12; ++i) {
            // The turn is added to the running heading, so each corner bends by at most 2.5
            // radians, well past a right angle, in either direction.
            angle += turn(random);
            const double l = length(random);
            path.push_back(sum(path.back(), {l * std::cos(angle), l * std::sin(angle), rise(random)}));
        }
        // Alternates the two spline levels, giving each of them 25 of the 50 trials.
        control.splineLevel = trial % 2 ? 2 : 1;
        const PointList& prepared = control.preparePath(int(path.size()), path.data());
        ASSERT_GT(prepared.count, int(path.size()));
        for (int i = 0; i < prepared.count; ++i) {
            // Measures against the whole polyline, not the segment a point came from, so near a
            // corner the closer of the two sides counts. The assertion ends the test at the first
            // bad point.
            ASSERT_LE(pointPolylineDistance(prepared.points[i], int(path.size()), path.data()),
                      control.smoothTolerance + 1e-9)
                << "trial " << trial << " point " << i;
        }
    }
}

TEST_F(PathGeometry, TrimmingAndExtendingEnds) {
    const PointVector line = {{0, 0, 0}, {10, 0, 0}};
    // Starts and ends in the middle of its lower side, so the first and last segments both run
    // along +X and the closing corner is flat.
    const PointVector flatClosedSquare = {{5, 0, 0},  {10, 0, 0}, {10, 10, 0},
                                          {0, 10, 0}, {0, 0, 0},  {5, 0, 0}};
    // Trimming 6 + 6 from 10 mm asks for more than there is and leaves the single point (5, 0). In
    // the bent path 3 mm come off the 5 mm second side, which leaves y = 2, and the corner between
    // stays.
    const struct {
        const char* name;
        PointVector path;
        double start, end;
        PointVector trimmed;
    } cases[] = {
        {"4 + 4 leaves 2 mm with its midpoint", line, 4, 4, {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}}},
        {"6 + 6 leaves the midpoint", line, 6, 6, {{5, 0, 0}}},
        {"1 + 3 of a bent path", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, 1, 3, {{1, 0, 0}, {5, 0, 0}, {5, 2, 0}}},
        {"a flat closing corner is not trimmed", flatClosedSquare, 2, 2, flatClosedSquare},
        {"too little to trim", line, 4e-7, 4e-7, line},
    };
    for (const auto& c : cases) {
        // Trimming works in place, so each case gets a list of its own.
        PointList list = listOf(c.path);
        control.trimPathEnds(list, c.start, c.end);
        EXPECT_TRUE(samePoints(pointsOf(list), c.trimmed)) << c.name;
    }
    PointList both = listOf(line);
    control.extendPathEnds(both, 2, true, true);
    EXPECT_TRUE(samePoints(pointsOf(both), {{-2, 0, 0}, {12, 0, 0}}));
    // The flags choose which ends grow. With the start flag false, the start moves 2 mm inward to
    // x = 2 while the end grows from y = 10 to 12.
    PointList endOnly = listOf({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    control.extendPathEnds(endOnly, 2, false, true);
    EXPECT_TRUE(samePoints(pointsOf(endOnly), {{2, 0, 0}, {10, 0, 0}, {10, 12, 0}})) << "the start gives way";
}

TEST_F(PathGeometry, TailIsTheReversedEndOfThePath) {
    const PointVector line = {{0, 0, 0}, {10, 0, 0}};
    // On this two-point line a request for 8 yields 4 mm, whereas the bent path below yields its
    // full 7 mm as 2 + 3 + 2.
    const PointList* tail = control.pathTail(2, line.data(), 8);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(samePoints(pointsOf(*tail), {{10, 0, 0}, {6, 0, 0}})) << "10 mm with x 8: 4 mm";

    const PointVector bent = {{0, 0, 0}, {20, 0, 0}, {20, 3, 0}, {20, 5, 0}};
    tail = control.pathTail(4, bent.data(), 7);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(samePoints(pointsOf(*tail), {{20, 5, 0}, {20, 3, 0}, {20, 0, 0}, {18, 0, 0}}));
    // The length 5 = 2 + 3 is used up exactly at (20, 0), and that vertex must appear once,
    // without a zero-length piece after it.
    tail = control.pathTail(4, bent.data(), 5);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(samePoints(pointsOf(*tail), {{20, 5, 0}, {20, 3, 0}, {20, 0, 0}})) << "ending on a vertex";

    // Each segment is about 1.41 mm long, so 200 mm would need more than 140 of them. The limit on
    // points therefore ends this tail before its length does.
    PointVector zigzag;
    for (int i = 0; i < 1000; ++i) {
        zigzag.push_back({double(i), double(i % 2), 0});
    }
    tail = control.pathTail(1000, zigzag.data(), 200);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->count, 100) << "at most 100 points";
}

TEST_F(PathGeometry, HeadingsAndUnwrapping) {
    // Passed by reference: the first call stores pi / 2 here, and the second, whose direction has
    // no XY part, returns it.
    double last = 0;
    EXPECT_DOUBLE_EQ(heading({0, 1, 0}, last), kPi / 2);
    EXPECT_DOUBLE_EQ(heading({0, 0, 1}, last), kPi / 2) << "a vertical direction keeps the last heading";

    QorControlOrientationAxis& c = cAxis();
    c.minLimit = -kPi / 2;
    c.maxLimit = 3 * kPi / 2;
    c.range = 2 * kPi;
    c.fixedLimits = true;
    // The target moves by a whole turn when that brings it closer to the current angle and stays
    // within the limits. 5.5 is 4 radians from 1.5, so it becomes about -0.78; -1.6 near 2 becomes
    // about 4.68, just below the upper limit of 4.71.
    const struct {
        double target, current, result;
    } cases[] = {
        {3 * kPi / 2 - 0.1, -kPi / 2, 3 * kPi / 2 - 0.1},  // one turn down would leave the limits
        {5.5, 1.5, 5.5 - 2 * kPi},
        {-1.6, 2, -1.6 + 2 * kPi},
        {1, 0, 1},
    };
    for (const auto& u : cases) {
        EXPECT_DOUBLE_EQ(c.unwrapNear(u.target, u.current), u.result) << u.target << " near " << u.current;
    }
    // With a range of 0 the target comes back unchanged, although 4.61 is more than half a turn
    // away from 0.
    c.range = 0;
    EXPECT_EQ(c.unwrapNear(3 * kPi / 2 - 0.1, 0), 3 * kPi / 2 - 0.1) << "endless";

    // A symmetric blade repeats after half a turn, so 2.0 becomes about -1.14. Without symmetry a
    // whole turn is needed, and -4.0 becomes about 2.28.
    c.symmetric = true;
    c.minLimit = -kPi / 2;
    c.maxLimit = kPi / 2;
    EXPECT_DOUBLE_EQ(control.normalizeCAngle(2.0), 2.0 - kPi);
    c.symmetric = false;
    c.minLimit = -kPi;
    c.maxLimit = kPi;
    EXPECT_DOUBLE_EQ(control.normalizeCAngle(-4.0), -4.0 + 2 * kPi);
    control.axes[kAxisZ]->minLimit = -50;
    control.axes[kAxisZ]->maxLimit = 0;
    EXPECT_EQ(control.clampZ(3), 0);
    EXPECT_EQ(control.clampZ(-70), -50);
}

TEST_F(PathGeometry, OffsetsOfATangentialTool) {
    // Tangents of length 3 and 4, and one with a Z part, show that just the XY direction counts.
    // Along +Y the right side is +X, so (1, 1) moves to x = 1 + 1 and y = 1 + 2. The last case
    // must follow the +Y one, whose direction it reuses.
    const struct {
        const char* name;
        double tangential, normal;
        point3d tangent, result;
    } cases[] = {
        {"tangential along +X", 2, 0, {1, 0, 0}, {3, 1, 5}},
        {"normal along +X: to the right", 0, 1, {3, 0, 7}, {1, 0, 5}},
        {"both along +Y", 2, 1, {0, 4, 0}, {2, 3, 5}},
        {"no tangent: the last direction", 2, 1, {0, 0, 1}, {2, 3, 5}},
    };
    for (const auto& c : cases) {
        control.toolTangentialOffset = c.tangential;
        control.toolNormalOffset = c.normal;
        EXPECT_TRUE(nearPoint(control.offsetAlongTangent({1, 1, 5}, c.tangent), c.result, 1e-12)) << c.name;
    }
    // A single line for four calls: the tangent without an XY part is reported, the others are
    // silent.
    EXPECT_EQ(log.text(), "NULL TANGENT\n");

    cAxis().symmetric = true;
    cAxis().minLimit = -kPi / 2;
    cAxis().maxLimit = kPi / 2;
    control.toolTangentialOffset = 2;
    control.toolNormalOffset = 0;
    // The heading of -X is half a turn, beyond the limits of 90 degrees either way, so the blade
    // stands at 0 and its forward offset points to +X.
    EXPECT_TRUE(nearPoint(control.offsetAlongTangent({0, 0, 0}, {-1, 0, 0}), {2, 0, 0}, 1e-12))
        << "a symmetric blade beyond its limits works reversed";
}

TEST_F(PathGeometry, EntryOffsetAndDepth) {
    ToolRecord& tool = control.tools[2];
    tool.useZ = true;
    tool.tangential = true;
    tool.upZ = 10;
    tool.approachZ = 4;
    tool.downZ = -2;
    tool.materialThickness = 1;
    tool.entryAngle = kPi / 4;
    // The depth runs linearly from material plus approach height, 1 + 4 = 5, down to downZ = -2;
    // halfway that is (5 - 2) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(tool.depthAt(0), 5);
    EXPECT_DOUBLE_EQ(tool.depthAt(0.5), 1.5);
    EXPECT_DOUBLE_EQ(tool.depthAt(1), -2);
    // depth = (1 + 10) - (-2) = 13 at 45 degrees, to the right of +X.
    EXPECT_TRUE(nearPoint(control.entryAngleOffset({2, 0, 0}, 2), {0, -13, 0}, 1e-9));
    EXPECT_TRUE(nearPoint(control.entryAngleOffset({2, 0, 0}, 0), {}, 0)) << "the head itself";
    tool.tangential = false;
    EXPECT_TRUE(nearPoint(control.entryAngleOffset({2, 0, 0}, 2), {}, 0));
    // Left to the end because it changes the stroke that the entry offsets above are computed
    // from.
    tool.downZ = tool.upZ;
    EXPECT_DOUBLE_EQ(tool.depthAt(0.7), 5) << "no stroke: the approach height";
}

TEST_F(PathGeometry, WindingAreaOfTheFirstLoop) {
    // An open path whose last segment crosses its first: the loop is the points between the two
    // crossing segments, a counter-clockwise triangle of 2 mm^2.
    const PointVector crossing = {{-1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, -1, 0}};
    // The crossing point (0, 0) is not part of the loop: (2, 0), (2, 2) and (0, 2) enclose 2 mm^2,
    // whereas including it would give a square of 4. Reversing the order flips the sign.
    EXPECT_DOUBLE_EQ(pathWindingArea(5, crossing.data()), 2);
    const PointVector reversed(crossing.rbegin(), crossing.rend());
    EXPECT_DOUBLE_EQ(pathWindingArea(5, reversed.data()), -2);
    const PointVector clockwise = {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}};
    EXPECT_DOUBLE_EQ(pathWindingArea(4, clockwise.data()), -9) << "no crossing: the whole path";
}

TEST_F(PathGeometry, OrientedPathTurnsTheKnifeAtCorners) {
    control.currentTool = 1;
    control.tangentialTool = true;
    QorControlOrientationAxis& c = cAxis();
    c.minLimit = -kPi;
    c.maxLimit = kPi;
    control.intensityChannels[0].lastValue = 700;
    const PointVector path = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}};
    const std::vector<PathPoint> records = control.buildOrientedPath(3, path.data(), 50);
    ASSERT_EQ(records.size(), 4u);
    // Listed as the three path points with the extra record in third place; order puts them into
    // output sequence. That record sits 0.25 mm before the corner with the old heading 0, so the
    // turn to pi / 2 happens over this last stretch.
    const struct {
        double x, y, c;
    } expected[] = {{0, 0, 0}, {20, 0, kPi / 2}, {19.75, 0, 0}, {20, 20, kPi / 2}};
    // The corner record comes before the corner's own one and keeps the old heading.
    const int order[] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        const PathPoint& r = records[i];
        const auto& e = expected[order[i]];
        EXPECT_NEAR(r.x, e.x, 1e-12) << i;
        EXPECT_NEAR(r.y, e.y, 1e-12) << i;
        EXPECT_NEAR(r.c, e.c, 1e-12) << i;
        EXPECT_EQ(r.f, 50);
        EXPECT_EQ(r.s, 700);
        EXPECT_EQ(r.n, 0);
    }

    // Without a tangential tool there is no heading to prepare, so the corner gets no extra record
    // and C stays 0.
    control.tangentialTool = false;
    const std::vector<PathPoint> plain = control.buildOrientedPath(3, path.data(), 50);
    ASSERT_EQ(plain.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(nearPoint({plain[i].x, plain[i].y, plain[i].z}, path[i], 0));
        EXPECT_EQ(plain[i].c, 0);
    }
}

TEST_F(PathGeometry, OrientedPathTakesForcedAxesAndEntrySpeed) {
    control.currentTool = 3;
    ToolRecord& tool = control.tools[3];
    tool.forceAB = true;
    tool.forceA = 0.3;
    tool.forceB = 0.4;
    tool.limitZEntrySpeed = true;
    tool.downSpeed = 7;
    // A and Z are switched on and B is not, so the forced 0.3 reaches the records while the forced
    // 0.4 is dropped.
    control.axes[kAxisA]->enabled = true;
    control.axes[kAxisZ]->enabled = true;
    const PointVector path = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const std::vector<PathPoint> records = control.buildOrientedPath(4, path.data(), 40);
    ASSERT_EQ(records.size(), 4u);
    // The entry speed covers the first two records, that is, up to the end of the first segment;
    // from there the requested 40 applies.
    const double speeds[] = {7, 7, 40, 40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].a, 0.3);
        EXPECT_EQ(records[i].b, 0) << "B is off";
        EXPECT_EQ(records[i].f, speeds[i]) << i;
    }
}

TEST_F(PathGeometry, StartTangentFollowsThePathToItsFirstEdge) {
    // The right angle at the second point exceeds the 30 degrees of the fixture, so the average
    // ends there and the first segment alone gives the direction.
    const PointVector sharpAtOne = {{0, 0, 0}, {1, 0, 0}, {1, 5, 0}};
    EXPECT_TRUE(nearPoint(control.startTangent(3, sharpAtOne.data()), {1, 0, 0}, 0));
    // A straight run along +X up to an edge: the averaged tangent points along +X.
    const PointVector straight = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {6, 6, 0}};
    const point3d t = control.startTangent(5, straight.data());
    EXPECT_NEAR(t.x, 1, 1e-9);
    EXPECT_NEAR(t.y, 0, 1e-9);
}

TEST_F(PathGeometry, ChainedPathKeepsEachSegmentsZ) {
    // The middle point is slightly lower. Halfway along a segment the height must still equal that
    // of its starting point, 0 and then -0.005, not the -0.0025 an interpolation would give.
    const PointVector path = {{0, 0, 0}, {5, 0, -0.005}, {10, 0, 0}};
    control.chainedPath = true;
    SplineFit fit;
    ASSERT_TRUE(control.fitSpline(3, path.data(), nullptr, fit));
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(splinePoint(fit, path[j], j, 2.5).z, path[j].z) << j;
    }
}

}  // namespace
