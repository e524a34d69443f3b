/*
 * Checks resampleSpline, which lays a C1 or C2 spline through the input points and writes as many
 * samples as the output list's count asks for. The tests therefore create the output with
 * samples(m), whose marker values show afterwards what was written and what a refused call left
 * alone. The later tests look beneath it, at the chord lengths and the cubic coefficients of each
 * segment. Calling those functions directly needs an order: size the shared buffers, fill in the
 * chords, then compute the coefficients from them.
 */
#include "geometry/spline_resample.h"
#include "tests/geometry/point_list_of.h"
#include "tests/geometry/reference_points.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/scoped_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Points = std::vector<point3d>;

// An output list of m samples, every point preset to a marker that shows what was written.
PointList samples(int m) {
    PointList out(m);
    for (point3d& p : out.points) {
        p = {-999, -999, -999};
    }
    return out;
}

// A tolerance of 0 demands exact equality, which the tests use for curve ends that must be copies
// of input points.
void expectSame(const point3d& a, const point3d& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(SplineResample, ARepeatedFirstPointClosesTheCurve) {
    for (int type : {kSplineC1, kSplineC2}) {
        PointList out = samples(30);
        // The closed argument is false, so the repeated first point alone has to close the curve.
        ASSERT_TRUE(resampleSpline(listOf({{0, 0, 0}, {10, 0, 0}, {5, 8, 1}, {0, 0, 0}}), out, false, type));
        expectSame(out.points[0], {0, 0, 0}, 0, "first");
        expectSame(out.points[29], {0, 0, 0}, 0, "last is the first point");
        // The closing stretch from (5, 8) back to the start is curved, not the straight chord.
        const point3d& nearEnd = out.points[27];
        // The chord from the origin through (5, 8) satisfies 8x = 5y. Dividing the difference by
        // the length of (5, 8) turns it into the distance from that line in plan.
        const double offChord = std::fabs(8 * nearEnd.x - 5 * nearEnd.y) / std::hypot(8, 5);
        EXPECT_GT(offChord, 0.05) << type;
    }
}

TEST(SplineResample, TooFewPointsLeaveTheOutputAlone) {
    // The second case has three points, but its last repeats the first, which leaves two distinct
    // ones: too few for a closed curve.
    const Points cases[] = {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, {}};
    for (const Points& points : cases) {
        PointList out = samples(5);
        EXPECT_FALSE(resampleSpline(listOf(points), out, false, kSplineC1)) << points.size();
        EXPECT_EQ(out.points[0].x, -999) << points.size();
        EXPECT_EQ(out.points[4].x, -999) << points.size();
    }
}

// An output whose count exceeds its room (or is below 1) is refused rather than written past.
TEST(SplineResample, OutputsWithoutRoomAreRefused) {
    const PointList input = listOf({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    PointList tooSmall = samples(4);
    // The count now claims 10 points while the vector has 4, so writing by the count would run
    // past its end.
    tooSmall.count = 10;
    EXPECT_FALSE(resampleSpline(input, tooSmall, false, kSplineC1));
    EXPECT_EQ(tooSmall.points[0].x, -999);
    PointList none = samples(4);
    none.count = 0;
    EXPECT_FALSE(resampleSpline(input, none, false, kSplineC1));
}

// The chaining pass blends again and again: once the buffers have grown, a blend allocates nothing.
TEST(SplineResample, RepeatedBlendsReuseTheBuffers) {
    // Input and output are built before the mark is set, since their own vectors would count as
    // allocations.
    const PointList input = listOf({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 12, 1}});
    PointList out = samples(32);
    for (int type : {kSplineC1, kSplineC2}) {
        // This first blend may still grow the buffers. The mark comes after it, so that just the
        // two repeats are counted, one open and one closed.
        ASSERT_TRUE(resampleSpline(input, out, true, type));
        const testsupport::AllocationMark mark;
        ASSERT_TRUE(resampleSpline(input, out, false, type));
        ASSERT_TRUE(resampleSpline(input, out, true, type));
        EXPECT_EQ(mark.allocationsSince(), 0) << type;
    }
}

TEST(SplineResample, UnknownTypesAreLoggedAndLeaveTheOutputAlone) {
    testsupport::ScopedLog log;
    PointList out = samples(5);
    // Three distinct points and a list with room leave the type 3 as the sole reason for a
    // refusal.
    EXPECT_FALSE(resampleSpline(listOf({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}), out, false, 3));
    EXPECT_EQ(log.text(), "Spline != C1 & != C2 not yet implemented !\n");
    EXPECT_EQ(out.points[2].x, -999);
}

TEST(SplineResample, AZeroChordCountsAsAThousandth) {
    const Points points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 5, 0}};
    std::vector<double> chords(4);
    // The returned total includes the substitute of 0.001 for the repeated point. An open path of
    // four points has three chords; the closing chord of a closed one would take the fourth place.
    EXPECT_NEAR(splineChordLengths(4, points.data(), chords.data(), false), 10 + 0.001 + std::hypot(10, 5),
                1e-12);
    EXPECT_EQ(chords[1], 0.001);
    for (int type : {kSplineC1, kSplineC2}) {
        PointList out = samples(40);
        ASSERT_TRUE(resampleSpline(listOf(points), out, false, type));
        for (const point3d& p : out.points) {
            // A chord of 0 used as a divisor would put infinities or NaN into the curve, and they
            // would show up here.
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << type;
        }
    }
}

TEST(SplineResample, TheEndsAreTheInputsEnds) {
    const Points points = {{1, 2, 3}, {10, 0, 0}, {14, 9, 2}, {20, 5, -1}};
    // Two samples are the bare ends, and three leave a single one in between; the loop below
    // checks that the inner ones were written at all.
    for (int m : {2, 3, 25}) {
        PointList out = samples(m);
        ASSERT_TRUE(resampleSpline(listOf(points), out, false, kSplineC1));
        expectSame(out.points[0], points[0], 0, "first");
        expectSame(out.points[m - 1], points[3], 0, "last");
        for (int j = 1; j < m - 1; ++j) {
            EXPECT_NE(out.points[j].x, -999) << m;
        }
    }
}

// Evenly spaced points on a line give a C1 curve that stays on the line, sampled evenly.
TEST(SplineResample, StraightEvenPointsStayStraight) {
    const Points points = {{0, 0, 0}, {3, 4, 1}, {6, 8, 2}, {9, 12, 3}, {12, 16, 4}};
    PointList out = samples(17);
    ASSERT_TRUE(resampleSpline(listOf(points), out, false, kSplineC1));
    for (int j = 0; j < 17; ++j) {
        // The 17 samples make 16 steps over 4 equal segments, so 4 steps a segment: (3, 4, 1) / 4
        // is (0.75, 1, 0.25) a step.
        expectSame(out.points[j], {0.75 * j, 1.0 * j, 0.25 * j}, 1e-9, "sample " + std::to_string(j));
    }
}

// Equal chords of 10 and samples every 5: every second sample falls on an interval's end, which is
// the input point there (the curve interpolates).
TEST(SplineResample, TheCurvePassesThroughEveryPoint) {
    const Points points = {{0, 0, 0}, {6, 8, 0}, {12, 0, 0}, {18, 8, 0}};
    for (int type : {kSplineC1, kSplineC2}) {
        PointList out = samples(7);
        ASSERT_TRUE(resampleSpline(listOf(points), out, false, type));
        for (int i = 0; i < 4; ++i) {
            expectSame(out.points[2 * i], points[i], 1e-9,
                       "C" + std::to_string(type) + " point " + std::to_string(i));
        }
    }
}

TEST(SplineResample, C2MatchesTheReferenceSplines) {
    const auto reference = geometrytesting::readReferencePoints("spline_reference.csv");
    struct {
        const char* name;
        Points points;
        bool closed;
    } cases[] = {
        {"natural_open", {{0, 0, 0}, {10, 5, 1}, {18, -3, 2}, {30, 4, 0}, {41, 12, -1}, {50, 0, 3}}, false},
        {"periodic_closed", {{0, 0, 0}, {20, 2, 1}, {25, 18, -1}, {8, 25, 2}, {-6, 12, 0}}, true},
    };
    for (const auto& c : cases) {
        // at() throws for a name that is not in the table, so a missing file fails the test and
        // cannot pass as an empty comparison.
        const std::vector<point3d>& expected = reference.at(c.name);
        // The reference's row count sets the number of samples, since the two can be compared only
        // when they are spaced alike.
        PointList out = samples(int(expected.size()));
        ASSERT_TRUE(resampleSpline(listOf(c.points), out, c.closed, kSplineC2)) << c.name;
        for (size_t j = 0; j < expected.size(); ++j) {
            expectSame(out.points[j], expected[j], 1e-9,
                       std::string(c.name) + " sample " + std::to_string(j));
        }
    }
}

// Where segment k ends, segment k + 1 (round the closure) starts with the same value and slope, and
// for C2 the same second derivative.
TEST(SplineResample, ClosedCurvesJoinSmoothlyAtEveryPoint) {
    const Points points = {{0, 0, 0}, {20, 2, 1}, {25, 18, -1}, {8, 25, 2}, {-6, 12, 0}};
    const int n = int(points.size());
    // The buffers must have room for n segments before their data() pointers are handed out below.
    ResampleBuffers& buffers = ensureSplineBuffers(n);
    // With true, the last chord is the one from the final point back to the first. Both types use
    // these chords, while x, y and z are overwritten for each.
    splineChordLengths(n, points.data(), buffers.chords.data(), true);
    for (int type : {kSplineC1, kSplineC2}) {
        if (type == kSplineC1) {
            splineC1Closed(n, buffers.chords.data(), points.data(), buffers.x.data(), buffers.y.data(),
                           buffers.z.data());
        } else {
            splineC2Closed(n, buffers.chords.data(), points.data(), buffers.x.data(), buffers.y.data(),
                           buffers.z.data(), buffers.scratch);
        }
        // One vector for each axis. Its elements are point3d in form only: x, y and z hold the
        // linear, quadratic and cubic coefficient of a segment. The member pointers below pick the
        // matching coordinate of the input points.
        const std::vector<point3d>* coefficientsOf[3] = {&buffers.x, &buffers.y, &buffers.z};
        double point3d::*coordinates[3] = {&point3d::x, &point3d::y, &point3d::z};
        for (int axis = 0; axis < 3; ++axis) {
            const std::vector<point3d>& coefficients = *coefficientsOf[axis];
            double point3d::*q = coordinates[axis];
            for (int k = 0; k < n; ++k) {
                const point3d& co = coefficients[k];
                // The remainder leads from the last segment back to the first, so the closure is
                // tested like any other joint.
                const point3d& following = coefficients[(k + 1) % n];
                const double h = buffers.chords[k];
                const std::string where = "C" + std::to_string(type) + " after segment " + std::to_string(k);
                // The cubic at the segment's end, written as nested products: q + h·x + h²·y +
                // h³·z has to reach the next point.
                EXPECT_NEAR(points[k].*q + h * (co.x + h * (co.y + h * co.z)), points[(k + 1) % n].*q, 1e-9)
                    << where;
                // The derivative x + 2h·y + 3h²·z at the end has to equal the next segment's
                // linear coefficient, which is its slope at h = 0.
                EXPECT_NEAR(co.x + h * (2 * co.y + 3 * h * co.z), following.x, 1e-9) << where;
                if (type == kSplineC2) {
                    // The second derivative is 2y + 6h·z at the end and 2y at the next start. C1
                    // does not promise that they agree.
                    EXPECT_NEAR(2 * co.y + 6 * h * co.z, 2 * following.y, 1e-9) << where;
                }
            }
        }
    }
}

TEST(SplineResample, DerivativeTablesGiveEachSegmentsCoefficients) {
    const PointList line = listOf({{0, 0, 0}, {3, 4, 0}, {6, 8, 0}, {9, 12, 0}});
    auto slopes = splineDerivativeTable(1, line, false, kSplineC1);
    ASSERT_TRUE(slopes);
    // There is one entry for each point, although an open path of four points has three segments;
    // the last entry must hold the slope too.
    ASSERT_EQ(slopes->count, 4);
    for (const point3d& slope : slopes->points) {
        // The points are (3, 4) apart with a chord of 5, and (3, 4) / 5 is (0.6, 0.8).
        expectSame(slope, {0.6, 0.8, 0}, 1e-12, "unit direction along the chord");
    }
    auto bends = splineDerivativeTable(3, line, false, kSplineC2);
    ASSERT_TRUE(bends);
    for (const point3d& bend : bends->points) {
        expectSame(bend, {0, 0, 0}, 1e-12, "a straight line has no cubic term");
    }
    // A cubic has coefficients of order 1 to 3 beside its value, so order 4 gives no table, and
    // neither do two points.
    EXPECT_FALSE(splineDerivativeTable(4, line, false, kSplineC1));
    EXPECT_FALSE(splineDerivativeTable(1, listOf({{0, 0, 0}, {1, 0, 0}}), false, kSplineC1));
}

}  // namespace
