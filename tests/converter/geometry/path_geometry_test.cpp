/*
 * Pins the plane geometry helpers for area, containment, bounding box and collinearity on small
 * hand-checked inputs. The tables hold the cases where a rule decides rather than plain geometry:
 * orientation, points on the outline, z values, too few points and the collinearity tolerance. The
 * random comparison with Boost skips points on or very near the outline, so their answers are
 * fixed here.
 */
#include "geometry/polyline_geometry.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

namespace {

const PointVector kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(CnvSegments, PolygonAreaTable) {
    struct Case {
        const char* name;
        PointVector points;
        double area;
    };
    // The triangle has area 4 * 3 / 2 = 6 whatever its z. In the figure eight the cross products
    // are 0, -100, 100 and 0, so its two loops cancel.
    const Case cases[] = {
        {"counter-clockwise is positive", kSquare, 100},
        {"clockwise is negative", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, -100},
        {"a repeated closing point adds nothing", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100},
        {"z is ignored", {{0, 0, 5}, {4, 0, -3}, {0, 3, 8}}, 6},
        {"two points", {{0, 0}, {10, 10}}, 0},
        {"figure eight cancels", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(polygonArea(int(c.points.size()), c.points.data()), c.area) << c.name;
    }
}

// On the outline the edges' directions decide: the counter-clockwise square holds its left, right
// and top sides but not its bottom, the clockwise one only its top side.
TEST(CnvSegments, PointInPolygonTable) {
    // Same corners in reverse order, so a differing answer can come only from the direction of the
    // edges.
    const PointVector clockwise(kSquare.rbegin(), kSquare.rend());
    struct Case {
        const char* name;
        point3d point;
        bool inside;
        bool insideClockwise;
    };
    const Case cases[] = {
        {"centre", {5, 5, 99}, true, true},        {"outside", {15, 5}, false, false},
        {"left side", {0, 5}, true, false},        {"right side", {10, 5}, true, false},
        {"top side", {5, 10}, true, true},         {"bottom side", {5, 0}, false, false},
        {"top left corner", {0, 10}, true, false}, {"level with a vertex", {-1, 10}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointInPolygon(c.point, 4, kSquare.data()), c.inside) << c.name;
        EXPECT_EQ(pointInPolygon(c.point, 4, clockwise.data()), c.insideClockwise) << c.name;
    }
    // With a count of 2 just the bottom edge is passed; the point lies within the full square, yet
    // fewer than three corners enclose nothing.
    EXPECT_FALSE(pointInPolygon({5, 0.1}, 2, kSquare.data()));
}

TEST(CnvSegments, PointsBoundingBoxTakesTheFirstZ) {
    const PointVector points = {{3, 4, 7}, {-1, 9, -5}, {8, -2, 20}, {5, 5, 1}};
    point3d minimum;
    point3d maximum;
    boundingBox2d(int(points.size()), points.data(), minimum, maximum);
    EXPECT_TRUE(nearPoint(minimum, {-1, -2, 7}, 0)) << minimum;
    EXPECT_TRUE(nearPoint(maximum, {8, 9, 7}, 0)) << maximum;

    // Both outputs still hold the box from above, so zeros here prove that an empty input
    // overwrites them.
    boundingBox2d(0, points.data(), minimum, maximum);
    EXPECT_TRUE(nearPoint(minimum, {}, 0)) << minimum;
    EXPECT_TRUE(nearPoint(maximum, {}, 0)) << maximum;
}

// The test bounds twice the triangle's area, so an offset that passes near the origin fails far
// from it.
TEST(CnvSegments, PointsCollinearTable) {
    struct Case {
        const char* name;
        point3d a, b, c;
        bool collinear;
    };
    // Twice the area is 1 * 5e-7 = 5e-7 for the close offset, which passes, and 1000 * 5e-7 = 5e-4
    // for the far one, which fails. Coinciding points give 0, so they are collinear with any third
    // point.
    const Case cases[] = {
        {"on a line, z ignored", {0, 0, 1}, {10, 0, -4}, {20, 0, 9}, true},
        {"small offset close by", {0, 0}, {1, 0}, {2, 5e-7}, true},
        {"same offset far out", {0, 0}, {1000, 0}, {2000, 5e-7}, false},
        {"right angle", {0, 0}, {1, 0}, {1, 1}, false},
        {"two coincide", {3, 3}, {3, 3}, {50, -7}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCollinear(c.a, c.b, c.c), c.collinear) << c.name;
    }
}

}  // namespace
