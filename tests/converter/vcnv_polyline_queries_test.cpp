/*
 * Puts geometric questions to VCnvPolyline: whether a point lies on the line, whether a line or
 * point is contained, how far away a point is, and whether the line lies in a box. An open bend
 * and a closed square serve most tests, since several answers depend on whether the line is
 * closed. The expected values are small enough to check by hand, and z is ignored.
 */
#include "converter/vcnv_polyline.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

VCnvPolyline lineOf(const PointVector& points) {
    return VCnvPolyline(int(points.size()), points.data());
}

// Open: (0, 0) to (10, 0) to (10, 10).
const PointVector kBend = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
// The square of side 10 closed by repeating its first point.
const PointVector kRing = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

// Without points there is no nearest one, so both measures give the largest double. The box
// question is true when all points must be inside, as none is outside, and false when one inside
// is required.
TEST(CnvPolylineQueries, LinesWithoutPoints) {
    const VCnvPolyline empty = lineOf({});
    const point3d p{1, 2, 0};
    EXPECT_EQ(empty.distanceToPoint(p), DBL_MAX);
    EXPECT_EQ(empty.lengthToNearestSegment(p), DBL_MAX);
    EXPECT_TRUE(empty.insideBox({0, 0, 0}, {1, 1, 0}, true));
    EXPECT_FALSE(empty.insideBox({0, 0, 0}, {1, 1, 0}, false));
    EXPECT_FALSE(empty.pointOnLine(p));
    const VCnvPolyline lone = lineOf({{4, 6, 9}});
    // The offset from (1, 2) to (4, 6) is 3 and 4, which gives 5; the z of 9 does not count. With
    // no segment to measure, both calls fall back to this distance.
    EXPECT_DOUBLE_EQ(lone.distanceToPoint(p), 5);
    EXPECT_DOUBLE_EQ(lone.lengthToNearestSegment(p), 5);
}

TEST(CnvPolylineQueries, PointOnLine) {
    const VCnvPolyline bend = lineOf(kBend);
    const VCnvPolyline ring = lineOf(kRing);
    struct Case {
        const char* name;
        // The case holds a reference, so both lines must be declared before the table and outlive
        // it.
        const VCnvPolyline& line;
        point3d q;
        bool on;
    };
    const Case cases[] = {
        {"halfway along the second segment", bend, {10, 5, 0}, true},
        {"a vertex", bend, {10, 0, 0}, true},
        {"extension beyond the end", bend, {10, 15, 0}, false},
        {"extension before the start", bend, {-5, 0, 0}, false},
        {"off the line", bend, {5, 1, 0}, false},
        {"ring: the left side", ring, {0, 5, 0}, true},
        {"ring: its closing segment of no length holds no far point", ring, {500, -70, 0}, false},
        {"ring: the closing segment's end", ring, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.pointOnLine(c.q), c.on) << c.name;
    }
}

TEST(CnvPolylineQueries, ContainsPolyline) {
    const VCnvPolyline ring = lineOf(kRing);
    // The last point lies on the right side of the square, so the border counts as inside.
    const VCnvPolyline inside = lineOf({{2, 2, 0}, {8, 2, 0}, {10, 5, 0}});
    const VCnvPolyline farOut = lineOf({{500, -70, 0}, {600, -70, 0}});
    const VCnvPolyline crossing = lineOf({{5, 5, 0}, {15, 5, 0}});
    const VCnvPolyline empty = lineOf({});
    EXPECT_TRUE(ring.containsPolyline(inside));
    EXPECT_FALSE(ring.containsPolyline(farOut));
    EXPECT_FALSE(ring.containsPolyline(crossing));
    EXPECT_TRUE(ring.containsPolyline(empty));
    const VCnvPolyline open = lineOf(kBend);
    // An open line contains nothing, not even a line without points, although the closed square
    // accepts one. The point (9, 1) would be inside if the bend were closed by a straight edge
    // from its end to its start.
    EXPECT_FALSE(open.containsPolyline(empty));
    EXPECT_FALSE(open.containsPolyline(lineOf({{9, 1, 0}})));
}

TEST(CnvPolylineQueries, ContainsPointInTheFirstLoop) {
    // The third segment back crosses the first at (6, 0), closing the triangle of points 1 to 3;
    // the line goes on round a much larger region.
    const VCnvPolyline loop = lineOf(
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {6, 10, 0}, {6, -5, 0}, {30, -5, 0}, {30, 30, 0}, {-20, 30, 0}});
    const point3d outsideTheLoop{20, 10, 0};
    // The second argument selects the region: false takes the outline of the whole line, true only
    // the first loop that the line closes by crossing itself. The point (20, 10) lies in the first
    // region but not in the second.
    EXPECT_TRUE(loop.containsPoint(outsideTheLoop, false));
    EXPECT_FALSE(loop.containsPoint(outsideTheLoop, true));
    EXPECT_TRUE(loop.containsPoint({9, 8, 0}, true));
}

TEST(CnvPolylineQueries, DistancesAndBox) {
    const VCnvPolyline bend = lineOf(kBend);
    EXPECT_DOUBLE_EQ(bend.distanceToPoint({13, 4, 0}), 3);
    // The result is the length from the start to the end of the nearest segment, not to the
    // nearest spot on it. For (13, 4) the second segment is nearest, so both count in full and
    // give 20 instead of 14.
    EXPECT_DOUBLE_EQ(bend.lengthToNearestSegment({13, 4, 0}), 20);
    EXPECT_DOUBLE_EQ(bend.lengthToNearestSegment({4, -1, 0}), 10);
    EXPECT_DOUBLE_EQ(bend.lengthToNearestSegment({10, 0, 0}), 10);  // both touch it: the first wins
    EXPECT_TRUE(bend.insideBox({0, 0, 0}, {10, 10, 0}, true));      // borders count
    // The end point at y = 10 lies above the box, and one point outside is enough to fail when all
    // are required.
    EXPECT_FALSE(bend.insideBox({0, 0, 0}, {10, 9, 0}, true));
    EXPECT_TRUE(bend.insideBox({9, 9, 5}, {11, 11, 5}, false));  // z not compared
    EXPECT_FALSE(bend.insideBox({20, 20, 0}, {30, 30, 0}, false));
}

}  // namespace
