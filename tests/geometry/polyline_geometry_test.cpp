/*
 * Pins down, in tables of named cases, what the segment, polygon and polyline functions give at
 * the edges of their rules: shared ends, zero lengths, near-equal points, indices outside the
 * array and NaN. The functions that thin out a polyline work in place and lower a count passed by
 * reference. Their tests therefore copy a row's points, call the function and resize the copy to
 * the new count before comparing. The last test feeds very short and NaN inputs to most of the
 * same functions.
 */
#include "geometry/polyline_geometry.h"
#include "geometry/polyline_reduction.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN compares false with everything, itself included, so a check of the form "distance below a
// limit" fails for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PolylineGeometry, IntersectSegmentsTable) {
    struct Case {
        const char* name;
        point3d a, b, c, d;
        bool meets;
        point3d result;
    };
    // In "z enters the distances" the segments cross only in plan, at (5, 5), yet count as
    // meeting. The result is the point of AB nearest to the line CD: 2(10t - 5)² + (10t)² is
    // smallest at t = 1/3, which gives 10/3 in each coordinate. On a collinear overlap the result
    // is C if it lies on AB, else D, else A. A zero-length segment in the middle of the other is
    // no meeting, but one that coincides with an end is.
    const Case cases[] = {
        {"crossing in space", {0, 0, 0}, {10, 10, 10}, {0, 10, 5}, {10, 0, 5}, true, {5, 5, 5}},
        {"z enters the distances",
         {0, 0, 0},
         {10, 10, 10},
         {0, 10, 0},
         {10, 0, 0},
         true,
         {10. / 3, 10. / 3, 10. / 3}},
        {"shared end B = C", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, {10, 0}},
        {"shared end A = D", {0, 0}, {10, 0}, {-5, 5}, {0, 0}, true, {0, 0}},
        {"collinear, touching only at an end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, true, {10, 0}},
        {"zero-length AB on CD", {5, 0}, {5, 0}, {0, -5}, {10, 5}, false, {}},
        {"zero-length CD on AB", {0, 0}, {10, 0}, {5, 0}, {5, 0}, false, {}},
        {"zero-length AB on C", {0, -5}, {0, -5}, {0, -5}, {10, 5}, true, {0, -5}},
        {"collinear overlap gives C", {0, 0}, {10, 0}, {2, 0}, {20, 0}, true, {2, 0}},
        {"collinear overlap gives D", {0, 0}, {10, 0}, {-5, 0}, {5, 0}, true, {5, 0}},
        {"collinear CD covers AB: A", {0, 0}, {10, 0}, {-5, 0}, {15, 0}, true, {0, 0}},
        {"collinear apart", {0, 0}, {10, 0}, {11, 0}, {20, 0}, false, {}},
        {"box at an equal x is no rejection", {0, 0}, {10, 0}, {10, -5}, {10, 5}, true, {10, 0}},
        {"box just beyond", {0, 0}, {10, 0}, {10.000001, -5}, {10.000001, 5}, false, {}},
        {"crossing beyond B", {0, 0}, {10, 0}, {12, -1}, {9, 3}, false, {}},
        {"crossing before A", {0, 0}, {10, 0}, {-2, -1}, {1, 3}, false, {}},
        {"crossing beyond D", {0, 0}, {10, 0}, {5, 1}, {5, 3}, false, {}},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},
    };
    for (const Case& c : cases) {
        // The marker shows that a call returning false leaves the result untouched.
        point3d result{-99, -99, -99};
        EXPECT_EQ(intersectSegments(c.a, c.b, c.c, c.d, result), c.meets) << c.name;
        EXPECT_TRUE(nearPoint(result, c.meets ? c.result : point3d{-99, -99, -99}, 1e-12))
            << c.name << result;
    }
}

TEST(PolylineGeometry, ClosestPointOnSegmentTable) {
    struct Case {
        const char* name;
        point3d p, a, b, nearest;
        double t;
    };
    // The nearest point is held to the segment while t is not: (15, 3) projects to 15 on a length
    // of 10, so t is 1.5 and the point is B. A zero-length segment gives A and t = 0, where a
    // plain division would give NaN.
    const Case cases[] = {
        {"past B", {15, 3, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 1.5},
        {"before A", {-5, 3, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, -0.5},
        {"between, three coordinates", {4, 3, 6}, {0, 0, 0}, {0, 0, 10}, {0, 0, 6}, 0.6},
        {"on A", {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 0},
        {"zero-length segment", {5, 5, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        point3d result;
        double t = -99;
        EXPECT_TRUE(nearPoint(closestPointOnSegment(result, c.p, c.a, c.b, &t), c.nearest, 1e-12)) << c.name;
        EXPECT_DOUBLE_EQ(t, c.t) << c.name;
    }
}

const PointVector kClockwiseSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

TEST(PolylineGeometry, AreaAndLength) {
    // The sign carries the direction: clockwise is negative. Fewer than three points have no area.
    EXPECT_EQ(polygonArea(4, kClockwiseSquare.data()), -1);
    EXPECT_EQ(polygonArea(2, kClockwiseSquare.data()), 0);
    // The segments measure 5, 12 and 6, so 0 to 2 gives 17 and 1 to the last point 18. An end of
    // -1 or past the array stands for the last point, and swapping start and end changes nothing.
    // A start outside the array gives 0.
    const PointVector path = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}, {3, 10, 12}};
    struct Case {
        int n, start, end;
        double length;
    };
    const Case cases[] = {
        {4, 0, 2, 17}, {4, 2, 0, 17}, {4, 1, -1, 18},
        {4, 1, 4, 18}, {4, 2, 2, 0},  {4, 4, 0, 0},  // a start outside the array
        {4, -1, 2, 0}, {1, 0, 0, 0},  {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathLength(c.n, path.data(), c.start, c.end), c.length) << c.start << " to " << c.end;
    }
    // The way from 1 to 3 runs over the closure: 5 between points 1 and 0, then about 15.9 between
    // 0 and 3. The direct way would be 12 + 6 = 18.
    EXPECT_EQ(closedPathLength(4, path.data(), 1, 3), 5 + std::sqrt(9 + 100 + 144));
    EXPECT_EQ(closedPathLength(4, path.data(), 3, 4), 0) << "an index outside";
}

TEST(PolylineGeometry, IsClosedPolylineTable) {
    struct Case {
        const char* name;
        PointVector points;
        bool closed;
    };
    const point3d o{1, 1, 1};
    const point3d near{1 + 5e-7, 1, 1};
    // The first point has to come back among the last three for the path to count as closed; a
    // return at the fourth-last is too early. Points 5e-7 apart still count as the same, points
    // 2e-6 apart do not.
    const Case cases[] = {
        {"repeat at the last", {o, {5, 1, 1}, {5, 5, 1}, near}, true},
        {"repeat at the second-last", {o, {5, 1, 1}, {5, 5, 1}, o, {5, 1, 1}}, true},
        {"repeat at the third-last", {o, {5, 1, 1}, {5, 5, 1}, o, {5, 1, 1}, {5, 5, 1}}, true},
        {"repeat at the fourth-last", {o, {5, 1, 1}, {5, 5, 1}, o, {5, 1, 1}, {5, 5, 1}, {9, 9, 9}}, false},
        {"two points", {o, o}, false},
        {"second-last needs four", {o, o, {5, 5, 5}}, false},
        {"apart by 2e-6", {o, {5, 1, 1}, {1, 1, 1 + 2e-6}}, false},
        {"NaN", {{kNaN, 0, 0}, {5, 1, 1}, {kNaN, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isClosedPolyline(int(c.points.size()), c.points.data()), c.closed) << c.name;
    }
    // With a count of 0 the pointer must not be read, so null is allowed.
    EXPECT_FALSE(isClosedPolyline(0, nullptr));
}

TEST(PolylineGeometry, RemoveShortSegmentsTable) {
    struct Case {
        const char* name;
        PointVector points;
        bool closed;
        PointVector kept;
    };
    // The minimum is 1. In the third row 0.4 and 0.8 are too near to the kept (0, 0), while 1.2
    // stays although its own step is just 0.4. An open path's last point is not spared, so {5.5,
    // 0} goes and the path ends at 5. After a dropped NaN point, the next one is again measured
    // from the last kept point.
    const Case cases[] = {
        {"closed square drops its repeated last point",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"open square keeps it",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         false,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"short steps measured from the last kept point",
         {{0, 0}, {0.4, 0}, {0.8, 0}, {1.2, 0}, {5, 0}},
         false,
         {{0, 0}, {1.2, 0}, {5, 0}}},
        {"exactly the minimum stays", {{0, 0}, {1, 0}}, false, {{0, 0}, {1, 0}}},
        {"the last point too", {{0, 0}, {5, 0}, {5.5, 0}}, false, {{0, 0}, {5, 0}}},
        {"z counts", {{0, 0, 0}, {0, 0, 3}}, false, {{0, 0, 0}, {0, 0, 3}}},
        {"one point", {{1, 2}}, true, {{1, 2}}},
        {"NaN is never kept", {{0, 0}, {kNaN, 0}, {5, 0}}, false, {{0, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        PointVector points = c.points;
        int n = int(points.size());
        removeShortSegments(n, points.data(), c.closed, 1.0);
        points.resize(n);
        EXPECT_TRUE(samePoints(points, c.kept)) << c.name;
    }
}

// Divides each side into equal steps of about the given size. A side adds its start but not its
// end, which the next side adds, so no corner appears twice; the final corner follows after the
// loop. Corners must not be empty, because back() is called on it.
PointVector sampled(const PointVector& corners, double step) {
    PointVector points;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const point3d& a = corners[i];
        const point3d& b = corners[i + 1];
        // Rounding keeps a quotient such as 19.999999 from losing a step; a side shorter than half
        // a step adds no points.
        const int steps = int(std::lround(std::hypot(b.x - a.x, b.y - a.y) / step));
        for (int k = 0; k < steps; ++k) {
            points.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps, 0});
        }
    }
    points.push_back(corners.back());
    return points;
}

TEST(PolylineGeometry, SimplifyPolylineTable) {
    const PointVector rectangle = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case {
        const char* name;
        PointVector points;
        PointVector kept;
    };
    // In the turn back all points lie on one line, so their distance from a chord would not save
    // the tip at 5.01, and without it the path would lose its farthest reach. The bump of 0.3
    // exceeds the distance of 0.1 and keeps its neighbours too, while the one of 0.05 vanishes
    // with them. Two equal points stay when they are the whole path, but a longer path drops a
    // last point equal to the last kept one.
    const Case cases[] = {
        {"rectangle keeps its corners", sampled(rectangle, 0.5), rectangle},
        {"line sampled every 0.01 mm", sampled({{0, 0}, {10, 5}}, 0.01), {{0, 0}, {10, 5}}},
        {"a turn back survives", {{0, 0}, {5, 0}, {5.01, 0}, {2, 0}}, {{0, 0}, {5.01, 0}, {2, 0}}},
        {"a repeat is dropped", {{0, 0}, {5, 5}, {5, 5}, {10, 0}}, {{0, 0}, {5, 5}, {10, 0}}},
        {"a bump beyond the distance is kept",
         {{0, 0}, {1, 0}, {2, 0.3}, {3, 0}, {4, 0}},
         {{0, 0}, {1, 0}, {2, 0.3}, {3, 0}, {4, 0}}},
        {"a bump within it goes", {{0, 0}, {1, 0}, {2, 0.05}, {3, 0}, {4, 0}}, {{0, 0}, {4, 0}}},
        {"two points", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
        {"last point on the last kept", {{0, 0}, {5, 0}, {5, 5}, {5, 5}}, {{0, 0}, {5, 0}, {5, 5}}},
    };
    for (const Case& c : cases) {
        PointVector points = c.points;
        int n = int(points.size());
        // A maximum length of 1e12 keeps that rule out of these rows; the case after the loop
        // tests it.
        simplifyPolyline(n, points.data(), 0.1, 0.8830222216, 1e12);
        points.resize(n);
        EXPECT_TRUE(samePoints(points, c.kept)) << c.name;
    }

    // The middle point is 0.001 off the chord and would go by distance, but the segments of 100
    // exceed the maximum of 50.
    PointVector longSegments = {{0, 0}, {100, 0.001}, {200, 0}};
    int n = 3;
    simplifyPolyline(n, longSegments.data(), 0.1, 0.8830222216, 50);
    EXPECT_EQ(n, 3) << "a segment above the maximum length keeps its end";
}

// Counts 0, 1 and 2, NaN coordinates and indices past the end: the degenerate results, no fault.
TEST(PolylineGeometry, DegenerateInputs) {
    const PointVector nan = {{kNaN, kNaN, kNaN}, {1, 1, 1}, {kNaN, 0, 0}, {2, 2, 2}};
    const PointVector two = {{0, 0}, {3, 4}};
    for (int n = 0; n <= 2; ++n) {
        EXPECT_EQ(polygonArea(n, two.data()), 0);
        EXPECT_FALSE(pointInPolygon({0, 0}, n, two.data()));
        EXPECT_FALSE(isClosedPolyline(n, two.data()));
        PointVector copy = two;
        int count = n;
        simplifyPolyline(count, copy.data(), 0.1, 0.88, 1e12);
        EXPECT_EQ(count, n);
    }
    // An end of 7 is cut back to the last point, whereas a start of 2 is already outside and gives
    // 0.
    EXPECT_EQ(pathLength(2, two.data(), 0, 7), 5);
    EXPECT_EQ(pathLength(2, two.data(), 2, 0), 0);
    // NaN has to come through in the result, so that a caller can notice it.
    EXPECT_TRUE(std::isnan(polygonArea(4, nan.data())));
    EXPECT_TRUE(std::isnan(pathLength(4, nan.data(), 0, -1)));
    pointInPolygon({0.5, 0.5}, 4, nan.data());  // either answer, no fault
    point3d result;
    EXPECT_FALSE(intersectSegments(nan[1], nan[2], nan[3], {0, 3, 0}, result));
    EXPECT_FALSE(intersectSegments({0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, kNaN, 0}, result));
    int count = 4;
    PointVector copy = nan;
    simplifyPolyline(count, copy.data(), 0.1, 0.88, 1e12);
    EXPECT_GE(count, 1);
    // The copy was not resized and still has four elements, so the count can go back to 4 for the
    // second function.
    count = 4;
    removeShortSegments(count, copy.data(), true, 0.1);
    EXPECT_GE(count, 1);
}

}  // namespace
