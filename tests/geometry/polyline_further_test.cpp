/*
 * Runs the geometry functions on paths of a few points whose results can be worked out by hand:
 * row spans, offsets, crossings, extended ends and joined lists. Most functions take a count and a
 * pointer, so a PointVector serves as input. Where a PointList goes in or comes out, listOf builds
 * it and pointsOf turns it back into a PointVector for samePoints.
 */
#include "geometry/offset_simple.h"
#include "geometry/point_list.h"
#include "geometry/polygon_rows.h"
#include "geometry/polyline_geometry.h"
#include "geometry/polyline_reduction.h"
#include "tests/geometry/point_list_of.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Copies up to count and not to the vector's end, since the vector may hold spare room behind the
// valid points.
PointVector pointsOf(const PointList& list) {
    return PointVector(list.points.begin(), list.points.begin() + list.count);
}

TEST(PolylineGeometry, PolygonRowSpans) {
    // Rows 0 to 3; the hypotenuse crosses at 5.31, 3.53 and 1.75, the upright side at 0.5.
    const PointVector triangle = {{0.5, 0.5}, {6.2, 0.5}, {0.5, 3.7}};
    // Preset to -1, so that a row of 0 proves the output was written.
    int lowest = -1, highest = -1;
    std::vector<int> left, right;
    polygonRowSpans(3, triangle.data(), lowest, highest, left, right);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 3);
    // Both bounds lose their fraction: 0.5 gives 0, and 5.31, 3.53 and 1.75 give 5, 3 and 1. Row 0
    // lies below the triangle's lowest y of 0.5, nothing crosses it, and its span stays 0 to 0.
    EXPECT_EQ(left, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(right, (std::vector<int>{0, 5, 3, 1}));
    // A point below the first one's row lifts the lowest row to its own y + 1.
    const PointVector lifted = {{0, 5.3}, {4, 2.5}, {8, 5.3}};
    polygonRowSpans(3, lifted.data(), lowest, highest, left, right);
    // The y of 2.5 falls in row 2, and 2 + 1 gives 3. The triangle kept row 0 because its first
    // point is already a lowest one.
    EXPECT_EQ(lowest, 3);
    EXPECT_EQ(highest, 5);
    // A single point still sets both rows, but there are no spans.
    polygonRowSpans(1, triangle.data(), lowest, highest, left, right);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 0);
    EXPECT_TRUE(left.empty());
    const PointVector below = {{0, -5}, {4, -2}, {8, -5}};
    polygonRowSpans(3, below.data(), lowest, highest, left, right);
    EXPECT_EQ(highest, -2);
    EXPECT_TRUE(left.empty());
    // At row 1 the sides cross near -5e299 and 5e299. Converting such a double to int is
    // undefined, so the bounds must be clamped first.
    const PointVector huge = {{-1e300, 0.5}, {1e300, 0.5}, {0, 1.5}};
    polygonRowSpans(3, huge.data(), lowest, highest, left, right);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(left[1], INT_MIN);
    EXPECT_EQ(right[1], INT_MAX);
    RowSpan span{};
    EXPECT_FALSE(polygonRowSpan(3, triangle.data(), 4, span));
    EXPECT_FALSE(polygonRowSpan(2, triangle.data(), 1, span));
    EXPECT_TRUE(polygonRowSpan(3, triangle.data(), 1, span));
    EXPECT_EQ(span.xMax, 6);  // the single-row form rounds outward
}

TEST(PolylineGeometry, OffsetPolylineSimple) {
    const PointVector square = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
    const PointVector outward = {{-1, -1}, {21, -1}, {21, 21}, {-1, 21}, {-1, -1}};
    // The square runs counter-clockwise, so a negative distance shifts it to the right of its
    // direction, which is outward. The repeated last point has to stay equal to the first.
    EXPECT_TRUE(
        samePoints(pointsOf(offsetPolylineSimple(5, square.data(), -1, true, false)), outward, 1e-12));
    const PointVector inward = {{1, 1}, {19, 1}, {19, 19}, {1, 19}, {1, 1}};
    EXPECT_TRUE(samePoints(pointsOf(offsetPolylineSimple(5, square.data(), 1, true, false)), inward, 1e-12));

    const PointVector corner = {{0, 0}, {10, 0}, {10, 10}};
    const PointList arcs = offsetPolylineSimple(3, corner.data(), -1, false, true);
    // A quarter turn is 1.571 rad, so 16 steps of 0.098 rad with 17 points; the other 2 are the
    // path's shifted ends.
    ASSERT_EQ(arcs.count, 2 + 17) << "a quarter turn in 16 steps of less than 0.1 rad";
    for (int i = 1; i + 1 < arcs.count; ++i) {
        EXPECT_NEAR(std::hypot(arcs.points[i].x - 10, arcs.points[i].y), 1, 1e-12);
    }

    const PointVector turnBack = {{0, 0}, {10, 0}, {0, 0.1}};
    const PointList shifted = offsetPolylineSimple(3, turnBack.data(), 1, false, false);
    // The two shifted lines are almost parallel and would meet about 200 away from the corner.
    // Each segment keeps its own two shifted ends instead, which makes 4 points.
    EXPECT_EQ(shifted.count, 4) << "two plain shifts where the path turns back";
    for (const point3d& p : pointsOf(shifted)) {
        EXPECT_GE(pointPolylineDistance(p, 3, turnBack.data()), 0.995 - 1e-12) << p;
    }
}

TEST(PolylineGeometry, CrossingsOfPaths) {
    const PointVector a = {{0, 0}, {10, 0}, {10, 10}};
    const PointVector b = {{20, 20}, {5, 5}, {5, -5}};
    point3d crossing;
    int segmentA = -1, segmentB = -1;
    // The paths also meet at (10, 10), which comes first along b. The crossing reported is the
    // first one along a.
    ASSERT_TRUE(intersectPolylines(3, a.data(), 3, b.data(), crossing, &segmentA, &segmentB));
    EXPECT_TRUE(nearPoint(crossing, {5, 0, 0}, 1e-12));
    EXPECT_EQ(segmentA, 0);
    EXPECT_EQ(segmentB, 1);
    const PointVector far = {{30, 30}, {40, 40}};
    EXPECT_FALSE(intersectPolylines(3, a.data(), 2, far.data(), crossing));

    PointVector loop = {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}, {5, -10}};
    int n = int(loop.size());
    // The step from (5, 10) to (5, -5) crosses the first segment at (5, 0). That point becomes
    // both the first and the last, what lay outside the loop goes, and n falls from 6 to 5.
    ASSERT_TRUE(cutAtFirstCrossing(n, loop.data()));
    loop.resize(n);
    EXPECT_TRUE(samePoints(loop, {{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}}));
    PointVector plain = {{0, 0}, {10, 0}, {10, 10}};
    n = 3;
    EXPECT_FALSE(cutAtFirstCrossing(n, plain.data()));
    EXPECT_EQ(n, 3);
}

TEST(PolylineGeometry, EndsAndJoins) {
    PointVector path = {{0, 0}, {10, 0}, {10, 10}};
    extendEnds(3, path.data(), 2);
    EXPECT_TRUE(samePoints(path, {{-2, 0}, {10, 0}, {10, 12}}));

    struct Case {
        const char* name;
        PointVector other;
        double maxDistance;
        PointVector joined;
    };
    const PointVector mine = {{0, 0}, {10, 0}};
    const Case cases[] = {
        {"end to start", {{10, 0.5}, {20, 0}}, 1, {{0, 0}, {10, 0}, {10, 0.5}, {20, 0}}},
        {"end to end", {{20, 0}, {10, 0}}, 1, {{0, 0}, {10, 0}, {20, 0}}},
        {"start to start", {{-0.5, 0}, {-10, 0}}, 1, {{10, 0}, {0, 0}, {-0.5, 0}, {-10, 0}}},
        {"start to end", {{-10, 0}, {0, 0}}, 1, {{10, 0}, {0, 0}, {-10, 0}}},
        {"too far", {{15, 0}, {20, 0}}, 1, mine},
    };
    for (const Case& c : cases) {
        PointList list = listOf(mine);
        // Every joined row gains a point, so the sizes tell whether a join is expected. Ends that
        // coincide are kept once, ends 0.5 apart both stay, and a join at the list's own start
        // reverses it first.
        EXPECT_EQ(list.joinNearestEnds(listOf(c.other), c.maxDistance), c.joined.size() != mine.size())
            << c.name;
        EXPECT_TRUE(samePoints(pointsOf(list), c.joined)) << c.name;
    }

    PointList grown;
    for (int i = 0; i < 33; ++i) {
        appendPointGrow(grown, {double(i), 0, 0});
    }
    EXPECT_EQ(grown.count, 33);
    // The vector grows in larger steps than the count, which alone says how many points are valid.
    EXPECT_EQ(grown.points.size(), 64u);
    EXPECT_TRUE(isCollinear({0, 0}, {10, 10}, {20, 20 + 1e-8}));
    EXPECT_FALSE(isCollinear({0, 0}, {10, 10}, {20, 20 + 1e-6}));
}

}  // namespace
