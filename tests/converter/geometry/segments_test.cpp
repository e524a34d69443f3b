/*
 * Tests the segment routines: crossings of segments and polylines, the nearest point on a segment,
 * the span of a horizontal line across a polygon, and rectangle containment. Most inputs sit on a
 * boundary, such as a shared end, a touching side or a difference near the tolerance, because
 * these decide which rule applies. Output arguments are usually preset to a value no case
 * produces, so the tests can tell a result from an untouched variable.
 */
#include "converter/geometry/segments.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Lies away from all expected points; a meeting point still equal to it was not written.
const point3d kUnset{-99.0, -99.0, -99.0};

// One pair of segments, P from p0 to p1 and Q from q0 to q1. The field meeting is compared only
// where meets is true; otherwise the output must still be kUnset.
struct SegmentCase {
    const char* name;
    point3d p0, p1, q0, q1;
    bool meets;
    point3d meeting;
};

// P from (0, 0) to (10, 0) unless a row says otherwise.
const SegmentCase kSegmentCases[] = {
    {"end within tolerance of P's end", {0, 0}, {10, 0}, {9.9999999, 0}, {20, 5}, true, {10, 0}},
    {"start just beyond P's box", {0, 0}, {10, 0}, {10.0000001, 0}, {20, 5}, false, {}},
    {"shared end reports P's end", {0, 0}, {10, 0}, {10.0000004, 0}, {10, 10}, true, {10, 0}},
    {"shared start, collinear overlap", {0, 0}, {10, 0}, {5, 0}, {0.0000003, 0}, true, {0, 0}},
    {"P ends on Q's interior", {5, -5}, {5, 0}, {0, 0}, {10, 0}, true, {5, 0}},
    {"Q ends on P's interior", {0, 0}, {10, 0}, {5, 5}, {5, 0}, true, {5, 0}},
    {"proper crossing", {0, 0}, {10, 0}, {4, -2}, {6, 2}, true, {5, 0}},
    {"crossing beyond P's end", {0, 0}, {10, 0}, {11, -2}, {9.5, 2}, false, {}},
    {"parallel, side product 1e-5", {0, 0}, {10, 10}, {2, 2.000001}, {8, 8.000001}, false, {}},
    {"collinear, q0 on P", {0, 0}, {10, 0}, {2, 0}, {20, 0}, true, {2, 0}},
    {"collinear, q1 on P", {0, 0}, {10, 0}, {-5, 0}, {3, 0}, true, {3, 0}},
    {"collinear, Q covers P", {0, 0}, {10, 0}, {-5, 0}, {15, 0}, true, {0, 0}},
    {"collinear, apart", {0, 0}, {10, 0}, {12, 0}, {20, 0}, false, {}},
    {"both feet beyond P's end", {0, 0}, {10, 10}, {11, 9.9}, {9.9, 11}, false, {}},
    {"nearly collinear, heights round to 0", {0, 0}, {10, 0}, {2, -1e-9}, {20, 1e-9}, true, {2, -1e-9}},
    {"crossing takes P's start z", {0, 0, 3}, {10, 10, 7}, {0, 10, -2}, {10, 0, 9}, true, {5, 5, 3}},
    {"P shorter than the tolerance", {5, 0}, {5, 0.0000005}, {0, 0}, {10, 0}, false, {}},
    {"Q shorter than the tolerance, only in z", {0, 0}, {10, 0}, {5, 0, 0}, {5, 0, 0.0000005}, false, {}},
    // Upright segments (same plane point, different z) stand for a point in the plane.
    {"upright P on Q", {5, 0, 0}, {5, 0, 4}, {0, 0, 1}, {10, 0, 1}, true, {5, 0, 0}},
    {"upright Q on P", {0, 0, 1}, {10, 0, 1}, {5, 0, 0}, {5, 0, 4}, true, {5, 0, 0}},
    {"upright P off Q", {5, 4, 0}, {5, 4, 3}, {0, 0}, {10, 10}, false, {}},
    {"upright Q off P", {0, 0}, {10, 10}, {5, 4, 0}, {5, 4, 3}, false, {}},
    {"two upright at one plane point", {5, 5, 0}, {5, 5, 1}, {5, 5, 2}, {5, 5, 3}, true, {5, 5, 0}},
};

// The bounding boxes are compared without tolerance, so a Q starting at x = 10.0000001 and running
// right misses a P ending at 10, while ends 4e-7 apart count as shared once the boxes touch. A
// shared end is reported with P's coordinates, and a proper crossing takes the z of P's start: 3
// in the row where P climbs from 3 to 7. Segments shorter than the tolerance in space meet
// nothing, but an upright one with real height counts as a point in the plane.
TEST(CnvSegments, SegmentsIntersectTable) {
    for (const SegmentCase& c : kSegmentCases) {
        SCOPED_TRACE(c.name);
        point3d meeting = kUnset;
        EXPECT_EQ(cnvSegmentsIntersect(c.p0, c.p1, c.q0, c.q1, meeting), c.meets);
        EXPECT_TRUE(nearPoint(meeting, c.meets ? c.meeting : kUnset, 1e-12)) << meeting;
    }
}

// Overlapping parallel segments closer than the side tolerance meet somewhere along the overlap,
// where exactly depends on how the heights round.
TEST(CnvSegments, ParallelWithinToleranceMeetOnTheOverlap) {
    // The side product is 10 * 5e-9 = 5e-8 here, small enough to count as touching. The table's
    // parallel row has 10 * 1e-6 = 1e-5 and does not meet. Only the range and the closeness to the
    // line y = x are checked.
    point3d meeting;
    ASSERT_TRUE(cnvSegmentsIntersect({0, 0}, {10, 10}, {2, 2.000000005}, {8, 8.000000005}, meeting));
    EXPECT_GE(meeting.x, 2.0 - 1e-6);
    EXPECT_LE(meeting.x, 8.0 + 1e-6);
    EXPECT_NEAR(meeting.y, meeting.x, 1e-6);
}

// A zigzag that crosses the x axis four times, at x = 1, 3, 5 and 7.
const PointVector kZigzag = {{0, -1}, {2, 1}, {4, -1}, {6, 1}, {8, -1}};
// Reaches one unit beyond the zigzag at both ends, so all four crossings lie in its interior.
const PointVector kAxis = {{-1, 0}, {9, 0}};

TEST(CnvSegments, PolylinesCrossReportsFirstMeeting) {
    point3d meeting = kUnset;
    ASSERT_TRUE(cnvPolylinesCross(5, kZigzag.data(), 2, kAxis.data(), meeting));
    EXPECT_TRUE(nearPoint(meeting, {1, 0}, 1e-12)) << meeting;

    const PointVector onePoint = {{1, 0}};
    // Reset once for the three calls below: none of them finds a meeting, so none may write the
    // point. A single point forms no segment, even when it lies on the other line.
    meeting = kUnset;
    EXPECT_FALSE(cnvPolylinesCross(1, onePoint.data(), 2, kAxis.data(), meeting));
    EXPECT_FALSE(cnvPolylinesCross(5, kZigzag.data(), 1, onePoint.data(), meeting));
    const PointVector above = {{-1, 2}, {9, 2}};
    EXPECT_FALSE(cnvPolylinesCross(5, kZigzag.data(), 2, above.data(), meeting));
    EXPECT_TRUE(nearPoint(meeting, kUnset, 0)) << meeting;
}

TEST(CnvSegments, PolylineCrossingsCapacity) {
    struct Case {
        const char* name;
        bool withArray;
        int capacity;
        int counted;
    };
    // Capacity 0 means no limit, and a positive capacity ends the search once that many crossings
    // are stored, so the returned count is 2 rather than 4. Without an array the capacity of 3 is
    // ignored and all four are counted.
    const Case cases[] = {
        {"no array only counts", false, 3, 4},
        {"capacity 0 stores all", true, 0, 4},
        {"capacity 2 stores and counts two", true, 2, 2},
        {"capacity 9 stores all", true, 9, 4},
        {"negative capacity does nothing", true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nine slots for at most four crossings leave room to see a write beyond the returned
        // count.
        PointVector stored(9, kUnset);
        const int counted = cnvPolylineCrossings(5, kZigzag.data(), 2, kAxis.data(),
                                                 c.withArray ? stored.data() : nullptr, c.capacity);
        EXPECT_EQ(counted, c.counted);
        const int expectStored = c.withArray ? counted : 0;
        for (int i = 0; i < 9; ++i) {
            // The crossings come in order along the zigzag: i = 0 to 3 gives x = 1, 3, 5 and 7.
            const point3d wanted = i < expectStored ? point3d{1.0 + 2 * i, 0, 0} : kUnset;
            EXPECT_TRUE(nearPoint(stored[i], wanted, 1e-12)) << i << ": " << stored[i];
        }
    }
    EXPECT_EQ(cnvPolylineCrossings(1, kZigzag.data(), 2, kAxis.data(), nullptr, 0), 0);
}

TEST(CnvSegments, NearestPointOnSegmentTable) {
    struct Case {
        const char* name;
        point3d p, a, b;
        point3d nearest;
        double parameter;
    };
    // The parameter is the 3-D dot product of p - a and b - a, divided by the squared length of b
    // - a in the plane. In the row with z in the dot product this is (50 + 100) / 100 = 1.5, so
    // the nearest point is b. The parameter is returned unclamped, while the point is held between
    // a and b. A segment that is short in the plane gives a and 0, whatever its height.
    const Case cases[] = {
        {"interior foot", {5, 3, 0}, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 0.5},
        {"beyond b, unclamped parameter", {15, 5, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 1.5},
        {"before a", {-5, 1, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, -0.5},
        {"z counts in the dot product only", {5, 0, 10}, {0, 0, 0}, {10, 0, 10}, {10, 0, 10}, 1.5},
        {"interior point carries z", {2.5, 1, 0}, {0, 0, 0}, {10, 0, 4}, {2.5, 0, 1}, 0.25},
        {"p on a in the plane", {0.0000005, 0, 7}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 0.0},
        {"segment shorter than the tolerance", {5, 5, 0}, {1, 1, 0}, {1.0000005, 1, 9}, {1, 1, 0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double parameter = -99.0;
        const point3d nearest = cnvNearestPointOnSegment(c.p, c.a, c.b, &parameter);
        EXPECT_TRUE(nearPoint(nearest, c.nearest, 1e-12)) << nearest;
        EXPECT_DOUBLE_EQ(parameter, c.parameter);
        // The parameter argument is optional and leaving it out must not change the point.
        EXPECT_TRUE(nearPoint(cnvNearestPointOnSegment(c.p, c.a, c.b), c.nearest, 1e-12));
    }
}

TEST(CnvSegments, LineCrossingSpanTable) {
    const PointVector rectangle = {{-3.7, -1}, {5.2, -1}, {5.2, 1}, {-3.7, 1}};
    const PointVector square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const PointVector diamond = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
    const PointVector flatStep = {{0, 0}, {10, 0}, {20, 5e-7}, {20, 10}, {0, 10}};
    struct Case {
        const char* name;
        const PointVector& polygon;
        // Passed apart from the vector, so that 0 can stand for an empty array.
        int n;
        double y;
        int leftmost, rightmost;
    };
    // An edge counts when one end lies below the line and the other on or above it. At y = 100 the
    // square's sides therefore count, while at y = 0 nothing lies below and both results are 0.
    // Results are truncated, so -3.7 becomes -3, not -4. In the last row the nearly flat edge
    // would cross at x = 14, but it contributes both its ends, 10 and 20, which puts the right end
    // at 20.
    const Case cases[] = {
        {"truncated toward zero", rectangle, 4, -0.5, -3, 5},
        {"middle of the square", square, 4, 50, 0, 100},
        {"top edge: the sides end below it", square, 4, 100, 0, 100},
        {"bottom edge: no end lies below", square, 4, 0, 0, 0},
        {"line misses", square, 4, 150, 0, 0},
        {"empty array", square, 0, 50, 0, 0},
        {"through the side vertices", diamond, 4, 0, -10, 10},
        {"flat edge gives both its ends", flatStep, 5, 2e-7, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int leftmost = -99;
        int rightmost = -99;
        cnvLineCrossingSpan(c.y, c.n, c.polygon.data(), leftmost, rightmost);
        EXPECT_EQ(leftmost, c.leftmost);
        EXPECT_EQ(rightmost, c.rightmost);
    }
}

TEST(CnvSegments, LineCrossingSpanStopsAtTheIntRange) {
    // The crossings at -1e12 and 1e12 do not fit an int, and converting such a double is undefined
    // in C++, so the results must be held at the limits first.
    const PointVector wide = {{-1e12, -1}, {1e12, -1}, {1e12, 1}, {-1e12, 1}};
    int leftmost = 0;
    int rightmost = 0;
    cnvLineCrossingSpan(0, 4, wide.data(), leftmost, rightmost);
    EXPECT_EQ(leftmost, std::numeric_limits<int>::min());
    EXPECT_EQ(rightmost, std::numeric_limits<int>::max());
}

TEST(CnvSegments, PointInRectIncludesBorders) {
    const point3d rect[2] = {{0, 0, 0}, {10, 5, 0}};
    // Comparisons with NaN are false, so the test has to require each bound to hold; one that
    // merely rejected points beyond a bound would accept NaN.
    const double nan = std::nan("");
    struct Case {
        point3d point;
        bool inside;
    };
    // The z of 99 plays no part, and all borders belong to the rectangle.
    const Case cases[] = {
        {{5, 2, 99}, true},  {{0, 0}, true},    {{10, 5}, true},   {{10.000001, 5}, false},
        {{5, -1e-9}, false}, {{nan, 2}, false}, {{5, nan}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cnvPointInRect(c.point, rect), c.inside) << c.point;
    }
}

TEST(CnvSegments, RectInsidePolygonTable) {
    const PointVector square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const PointVector closedSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    struct Case {
        const char* name;
        const PointVector& polygon;
        int n;
        double x0, y0, x1, y1;
        bool inside;
    };
    // Touching an edge of the outline counts as not inside. With four points the edge from (0,
    // 100) back to (0, 0) does not exist, so a rectangle on x = 0 passes; with the first point
    // repeated that edge exists and the same rectangle fails. Two points enclose no area and give
    // false.
    const Case cases[] = {
        {"well inside", square, 4, 10, 10, 90, 90, true},
        {"touches the right side", square, 4, 10, 10, 100, 90, false},
        {"on the left side, which the open outline lacks", square, 4, 0, 10, 90, 90, true},
        {"on the left side of the repeated outline", closedSquare, 5, 0, 10, 90, 90, false},
        {"a corner outside", square, 4, 50, 50, 150, 90, false},
        {"polygon of two points", square, 2, 10, 10, 20, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cnvRectInsidePolygon(c.x0, c.y0, c.x1, c.y1, c.polygon.data(), c.n), c.inside);
    }
}

}  // namespace
