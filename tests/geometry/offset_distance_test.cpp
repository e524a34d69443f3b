/*
 * Checks the helpers that the polyline offset is built on. distanceToPolyline measures from a
 * point to the part of a path near a given fraction of its length, and SegmentGrid must give the
 * same answers from a grid built once per path. trimOffsetEnd and removeOffsetLoop then cut away
 * ends and loops where a path crosses itself, changing the list in place.
 */
#include "geometry/offset_polyline.h"
#include "geometry/polyline_distance.h"
#include "geometry/polyline_geometry.h"

#include "tests/converter/point_testing.h"
#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

namespace {

// The fraction r picks a place on the path, and segments within a third of the length either side
// count. At r = 0.9 that is 36 mm, reaching back to 22.7, so the first segment, 0 to 10, is left
// out and (5, 1) is 5 away instead of 1.
TEST(OffsetPolyline, DistanceToPolylineTable) {
    // An open L: 10 along x, then 30 up; a third of its 40 mm is 13.3.
    const PointVector l = {{0, 0}, {10, 0}, {10, 30}};
    struct Case {
        const char* name;
        double r;
        point3d p;
        bool closed;
        double distance;
        // The index of the point where the nearest segment ends, or 0 for the first point itself.
        // The closing segment reports the last point, 2 here.
        int nearest;
    };
    const Case cases[] = {
        {"middle: the whole path", 0.5, {5, 1}, false, 1, 1},
        {"the first point counts always", 0.5, {-1, 0}, false, 1, 0},
        {"a point of the path", 0.5, {11, -1}, false, std::sqrt(2), 1},
        {"near the start, the long last segment still counts", 0.1, {9, 20}, false, 1, 2},
        {"near the end, the short first segment is left out", 0.9, {5, 1}, false, 5, 2},
        {"closed: the closing segment",
         0.9,
         {4, 10},
         true,
         std::fabs(30 * 4 - 10 * 10) / std::hypot(10, 30),
         2},
        {"no points", 0.5, {}, false, 1.7976931348623157e308, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the 0 for an empty path must have been written by
        // the call.
        int nearest = -1;
        // The huge expected distance marks the case without points; it alone passes a count of 0.
        const int n = c.distance > 1e300 ? 0 : 3;
        EXPECT_DOUBLE_EQ(distanceToPolyline(c.r, c.p, n, l.data(), &nearest, c.closed, 40), c.distance)
            << c.name;
        EXPECT_EQ(nearest, c.nearest) << c.name;
    }
}

TEST(OffsetPolyline, GridAnswersAsTheScan) {
    RandomGeometry random(62);
    for (int path = 0; path < 40; ++path) {
        PointVector points = path % 2 ? random.polyline(random.between(48, 300)) : random.starPolygon(200);
        const int n = int(points.size());
        // Shape goes by path % 2 and closing by path % 4, so star polygons and random polylines
        // are both tried open as well as closed.
        const bool closed = path % 4 < 2;
        const double length = pathLength(n, points.data(), 0, -1);
        const SegmentGrid grid(n, points.data(), closed, length);
        for (int query = 0; query < 500; ++query) {
            const point3d p{random.uniform(-20, 120), random.uniform(-20, 120), 0};
            const double r = random.uniform(0, 1);
            // The two start values differ, so the comparison fails if neither call writes its
            // index.
            int scanned = -1, gridded = -2;
            const double expected = distanceToPolyline(r, p, n, points.data(), &scanned, closed, length);
            // The distances must be equal to the last bit, so the grid may skip segments but not
            // calculate differently.
            ASSERT_EQ(grid.distance(r, p, &gridded), expected) << "path " << path << " query " << query;
            ASSERT_EQ(gridded, scanned) << "path " << path << " query " << query;
        }
    }
}

TEST(OffsetPolyline, EndTrimsAndLoopCuts) {
    // The count is not set here: the PointList constructor takes it from its argument, and the
    // trims rely on it.
    auto listOf = [](const PointVector& points) {
        PointList list(int(points.size()));
        std::copy(points.begin(), points.end(), list.points.begin());
        return list;
    };
    auto pointsOf = [](const PointList& list) {
        return PointVector(list.points.begin(), list.points.begin() + list.count);
    };
    // The start segment, prolonged by 2, crosses the third segment at (4, 5).
    PointList start = listOf({{4, 3}, {4, 0}, {0, 0}, {0, 5}, {10, 5}});
    // Twice the distance, 2, takes the end from (4, 3) exactly to (4, 5), so touching is enough
    // for a crossing. The points before it are dropped and the crossing becomes the new first
    // point.
    trimOffsetEnd(false, 1, start);
    EXPECT_TRUE(samePoints(pointsOf(start), {{4, 5}, {10, 5}}));
    // At the end the first segment is not looked at; the second is.
    PointList end = listOf({{10, 6}, {10, 5}, {0, 5}, {0, 0}, {4, 0}, {4, 3}});
    trimOffsetEnd(true, 1, end);
    EXPECT_TRUE(samePoints(pointsOf(end), {{10, 6}, {10, 5}, {4, 5}}));
    PointList tooShort = listOf({{4, 3}, {4, 0}, {0, 0}, {0, 5}, {10, 5}});
    // At distance 0.5 the prolonged end stops at (4, 4), short of the line y = 5, and the list
    // stays as it was.
    trimOffsetEnd(false, 0.5, tooShort);
    EXPECT_EQ(tooShort.count, 5) << "prolonged by only 1";

    // Its third segment crosses the closing one, from (5, 20) to (0, 0), at (20 / 11, 80 / 11).
    const PointVector kCrossingClosing = {{0, 0}, {10, 0}, {10, 10}, {-5, 5}, {5, 5}, {5, 20}};
    struct Case {
        const char* name;
        PointVector points;
        int i;
        bool closed;
        bool changed;
        PointVector result;
    };
    // The part that holds point i is the one cut out. With the closing segment crossed, i = 5
    // drops points 3 to 5 and i = 1 drops points 0 to 2. If the heights differ, the crossing is
    // entered twice, with the heights of the segments' end points: 1 and 3 in the second case, not
    // the 2.5 halfway along the crossing segment.
    const Case cases[] = {
        {"a loop after i",
         {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, -5}},
         1,
         false,
         true,
         {{0, 0}, {5, 0}, {5, -5}}},
        {"heights either side differ",
         {{0, 0, 1}, {10, 0, 1}, {10, 5, 2}, {5, 5, 2}, {5, -5, 3}},
         1,
         false,
         true,
         {{0, 0, 1}, {5, 0, 1}, {5, 0, 3}, {5, -5, 3}}},
        {"no crossing", {{0, 0}, {10, 0}, {10, 5}}, 1, false, false, {{0, 0}, {10, 0}, {10, 5}}},
        {"the closing segment crossed before i",
         kCrossingClosing,
         5,
         true,
         true,
         {{0, 0}, {10, 0}, {10, 10}, {20. / 11, 80. / 11}}},
        {"the closing segment crossed after i",
         kCrossingClosing,
         1,
         true,
         true,
         {{20. / 11, 80. / 11}, {-5, 5}, {5, 5}, {5, 20}}},
    };
    for (const Case& c : cases) {
        PointList list = listOf(c.points);
        EXPECT_EQ(removeOffsetLoop(c.i, list, c.closed), c.changed) << c.name;
        EXPECT_TRUE(samePoints(pointsOf(list), c.result, 1e-12)) << c.name;
    }
}

}  // namespace
