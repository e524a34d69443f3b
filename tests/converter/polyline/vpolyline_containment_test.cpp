/*
 * Checks how points relate to a polyline: distance, nearest point, lying on the outline,
 * containment, position along the line and likeness to a circle. The closed flag runs through the
 * tests, because it adds a segment from the last vertex back to the first, and the same points are
 * often tried with and without it. Lengths and distances are measured in the plane, though points
 * found along a line do carry a height. Output arguments are filled with odd values beforehand, so
 * that a test can tell whether a call wrote to them.
 */
#include "converter/polyline/vpolyline.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace polyline_flag;

constexpr double kLargestDouble = std::numeric_limits<double>::max();
// The float variant answers with its own largest value when there is no segment to measure, not
// with that of double.
constexpr double kLargestFloat = std::numeric_limits<float>::max();

TEST(PolylineContain, DistanceToPoint) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        point3d p;
        double distance, distanceF;
    };
    // A single open point has no segment, so the answer is the largest value. Closing it adds a
    // segment of no length at (1, 1), and (4, 5) is 5 away from it. From (-2, 5) the closed square
    // is 2 away, but the open one lacks its left side and the nearest corners are hypot(2, 5)
    // away.
    const Case cases[] = {
        {"one point, open", {{1, 1, 0}}, 0, {4, 5, 0}, kLargestDouble, kLargestFloat},
        {"one point, closed", {{1, 1, 0}}, closed, {4, 5, 0}, 5, 5},
        {"height does not count", {{0, 0, 0}, {10, 0, 0}}, 0, {5, 3, 7}, 3, 3},
        {"closing segment", squareOf10(), closed, {-2, 5, 0}, 2, 2},
        {"open square", squareOf10(), 0, {-2, 5, 0}, std::hypot(2, 5), std::hypot(2, 5)},
        {"closed without points", {}, closed, {0, 0, 0}, kLargestDouble, kLargestFloat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c.points, c.flags);
        EXPECT_EQ(line->distanceToPoint(c.p), c.distance);
        EXPECT_EQ(line->distanceToPointF(c.p), c.distanceF);
    }
}

// The index names the vertex at the end of the nearest segment: 1 for the first segment and 0 for
// the closing one, which ends at the first vertex. Without any segment it is -1 and the nearest
// point is not written.
TEST(PolylineContain, NearestPoint) {
    point3d nearest{7, 7, 7};
    int index = 99;
    VPolyline empty;
    empty.flags = closed;
    EXPECT_EQ(empty.nearestPoint({1, 1, 0}, nearest, &index), kLargestDouble);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(nearPoint(nearest, {7, 7, 7}, 0)) << "left as it was";

    auto corner = makeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // (10, 0) belongs to both segments at distance 0, and the earlier one is reported.
    EXPECT_EQ(corner->nearestPoint({10, 0, 0}, nearest, &index), 0.0);
    EXPECT_EQ(index, 1) << "the walk stops at the first segment that reaches it";
    EXPECT_TRUE(nearPoint(nearest, {10, 0, 0}, 0));
    // The index may be left out.
    EXPECT_EQ(corner->nearestPoint({12, 4, 0}, nearest), 2.0);
    EXPECT_TRUE(nearPoint(nearest, {10, 4, 0}, 1e-12));

    auto square = makeLine(squareOf10(), closed);
    EXPECT_EQ(square->nearestPoint({-1, 5, 0}, nearest, &index), 1.0);
    EXPECT_EQ(index, 0) << "the closing segment";
    EXPECT_TRUE(nearPoint(nearest, {0, 5, 0}, 1e-12));
}

TEST(PolylineContain, OnTheOutline) {
    const PointVector points{{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}};
    auto closedSquare = makeLine(points, closed);
    auto openSquare = makeLine(points);
    for (const point3d& vertex : points) {
        EXPECT_TRUE(closedSquare->isOnOutline(vertex)) << vertex;
        EXPECT_TRUE(openSquare->isOnOutline(vertex)) << vertex;
    }
    // The outline lies at z = 2 and the point at z = 0, so height is ignored.
    EXPECT_TRUE(openSquare->isOnOutline({5, 0, 0}));
    EXPECT_FALSE(openSquare->isOnOutline({12, 0, 2})) << "beyond the end of a segment";
    // The cross product grows with the segment's length: a point 2e-7 off a segment of length 10
    // gives 2e-6. Long segments are therefore stricter about the offset.
    EXPECT_FALSE(openSquare->isOnOutline({5, 2e-7, 2})) << "the cross product of a long segment";
    EXPECT_TRUE(closedSquare->isOnOutline({0, 5, 2}));
    EXPECT_FALSE(openSquare->isOnOutline({0, 5, 2})) << "no closing segment";
    VPolyline empty;
    empty.flags = closed;
    EXPECT_FALSE(empty.isOnOutline({0, 0, 0}));
}

TEST(PolylineContain, PointsAndLinesInside) {
    const PointVector twoPoints{{0, 0, 0}, {10, 10, 0}};
    auto inner = makeLine({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}}, closed);
    // The polygon is the argument, and the points tested are those of the line the method is
    // called on. Two points make no polygon, so the answer is false.
    EXPECT_FALSE(inner->allPointsInside(twoPoints.data(), 2));
    // A line without points has none outside, so the answer is true even for two points.
    EXPECT_TRUE(VPolyline().allPointsInside(twoPoints.data(), 2));
    const PointVector big = squareOf10();
    EXPECT_TRUE(inner->allPointsInside(big.data(), 4));

    auto square = makeLine(squareOf10(), closed);
    // One vertex, (12, 5), lies outside, and that is enough to fail.
    auto outOnce = makeLine({{2, 2, 0}, {8, 2, 0}, {12, 5, 0}, {2, 8, 0}}, closed);
    auto line = makeLine({{2, 2, 0}, {8, 8, 0}});
    auto openSquare = makeLine(squareOf10());
    EXPECT_TRUE(square->containsPolyline(inner.get()));
    EXPECT_FALSE(square->containsPolyline(outOnce.get()));
    EXPECT_FALSE(square->containsPolyline(line.get())) << "two points";
    EXPECT_FALSE(openSquare->containsPolyline(inner.get()));
    EXPECT_FALSE(square->containsPolyline(nullptr));
    auto farAway = makeLine({{50, 50, 0}, {60, 50, 0}, {60, 60, 0}, {50, 60, 0}}, closed);
    EXPECT_FALSE(square->containsPolyline(farAway.get()));
}

TEST(PolylineContain, PointAtFraction) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        // A negative length makes the call measure the line itself. A given length is used as it
        // is: half of 8 on a line of 10 ends at x = 4.
        double fraction, length;
        point3d expected, direction;
    };
    const PointVector flat{{0, 0, 0}, {10, 0, 0}};
    // On the closed square 0.875 of 40 is 35, which is 5 down the closing side. The direction is
    // divided by the plane length, so (3, 4, 10) becomes (0.6, 0.8, 2), and a vertical segment
    // gives a zero direction. In the last case 0.99 of 30 is 29.7, beyond the 20 that the line
    // has; the closing segment has no plane length, so the last vertex and the direction of the
    // segment before it are given.
    const Case cases[] = {
        {"middle", flat, 0, 0.5, -1, {5, 0, 0}, {1, 0, 0}},
        {"start", flat, 0, 0, -1, {0, 0, 0}, {1, 0, 0}},
        {"end", flat, 0, 1, -1, {10, 0, 0}, {1, 0, 0}},
        {"past the end", flat, 0, 1.5, -1, {10, 0, 0}, {1, 0, 0}},
        {"on the closing segment", squareOf10(), closed, 0.875, -1, {0, 5, 0}, {0, -1, 0}},
        {"the caller's length", flat, 0, 0.5, 8, {4, 0, 0}, {1, 0, 0}},
        {"z along, plane unit", {{0, 0, 0}, {3, 4, 10}}, 0, 0.5, -1, {1.5, 2, 5}, {0.6, 0.8, 2}},
        {"one point", {{1, 2, 3}}, 0, 0.5, -1, {1, 2, 3}, {0, 0, 0}},
        {"no points", {}, closed, 0.5, -1, {0, 0, 0}, {0, 0, 0}},
        {"rising first segment", {{0, 0, 0}, {0, 0, 5}, {10, 0, 5}}, 0, 0, -1, {0, 0, 0}, {0, 0, 0}},
        {"rising last segment", {{0, 0, 0}, {10, 0, 0}, {10, 0, 5}}, 0, 1, -1, {10, 0, 5}, {0, 0, 0}},
        {"closing segment without length",
         {{0, 0, 0}, {10, 0, 0}, {0, 0, 3}},
         closed,
         0.99,
         30,
         {0, 0, 3},
         {-1, 0, 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c.points, c.flags);
        // The 9s must be overwritten in each case, even for a line without points.
        point3d direction{9, 9, 9};
        EXPECT_TRUE(nearPoint(line->pointAtFraction(c.fraction, c.length, &direction), c.expected, 1e-12));
        EXPECT_TRUE(nearPoint(direction, c.direction, 1e-12)) << direction;
        EXPECT_TRUE(nearPoint(line->pointAtFraction(c.fraction, c.length), c.expected, 1e-12));
    }
}

// The radius is that of a circle with the polygon's area. For this 36-gon the area is 1800 *
// sin(10°), about 312.57, which gives 9.97462. The corners lie at 10, about 0.0254 further out, so
// a tolerance of 0.03 accepts the shape and 0.02 does not.
TEST(PolylineContain, CircleOfEqualArea) {
    PointVector gon;
    for (int i = 0; i < 36; ++i) {
        gon.push_back({10 * std::cos(i * M_PI / 18), 10 * std::sin(i * M_PI / 18), 0});
    }
    auto circle = makeLine(gon, closed);
    double radius = 0;
    point3d centre{5, 5, 5};
    EXPECT_TRUE(circle->isCircle(0.03, radius, centre));
    EXPECT_NEAR(radius, 9.97462, 1e-5);
    EXPECT_TRUE(nearPoint(centre, {0, 0, 0}, 1e-12));
    EXPECT_FALSE(circle->isCircle(0.02, radius, centre));

    // A triangle and an open ring are refused even at a tolerance of 100, and the outputs keep
    // their values.
    for (auto& line : {makeLine({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, closed), makeLine(gon)}) {
        radius = -1;
        centre = {5, 5, 5};
        EXPECT_FALSE(line->isCircle(100, radius, centre));
        EXPECT_EQ(radius, -1);
        EXPECT_TRUE(nearPoint(centre, {5, 5, 5}, 0));
    }
}

}  // namespace
