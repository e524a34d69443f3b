// Random cases judged by Boost.Geometry, in the plane (z set to 0, since the library measures in
// three coordinates). The tables pin the rules the tolerances decide; here those cases are left
// out and everything else must agree to 1e-9.
#include "geometry/polyline_geometry.h"

#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCases = 100000;
// The tests share one total: 100000 cases over 2000 polygons make 50 sample points for each
// polygon.
constexpr int kPolygons = 2000;
constexpr double kAccuracy = 1e-9;

point3d flat(point3d p) {
    p.z = 0;
    return p;
}

TEST(PolylineGeometry, SegmentCrossingsAgreeWithBoost) {
    RandomGeometry random(39);
    int meetings = 0, excluded = 0;
    for (int pair = 0; pair < kCases; ++pair) {
        // The initialisers in one declaration run from left to right, so the points are drawn in a
        // fixed order; as arguments of a single call their order would be open.
        const point3d a = flat(random.point()), b = flat(random.point()), c = flat(random.point()),
                      d = flat(random.point());
        if (decidedByTolerance(toBoost(a, b), toBoost(c, d))) {
            ++excluded;
            continue;
        }
        point3d meeting;
        const bool meets = intersectSegments(a, b, c, d, meeting);
        ASSERT_EQ(meets, bg::intersects(toBoost(a, b), toBoost(c, d))) << "pair " << pair;
        if (meets) {
            ++meetings;
            std::vector<BoostPoint> crossing;
            bg::intersection(toBoost(a, b), toBoost(c, d), crossing);
            // An overlap would give two points. With those pairs left out there must be exactly
            // one, which the next lines read.
            ASSERT_EQ(crossing.size(), 1u);
            ASSERT_NEAR(meeting.x, crossing[0].x(), kAccuracy) << "pair " << pair;
            ASSERT_NEAR(meeting.y, crossing[0].y(), kAccuracy) << "pair " << pair;
        }
    }
    // Guards against a loop that passes while testing little: fewer than 1000 pairs may be left
    // out, and more than 10000 must meet.
    EXPECT_LT(excluded, kCases / 100);
    EXPECT_GT(meetings, kCases / 10);
}

TEST(PolylineGeometry, NearestPointsAgreeWithBoost) {
    RandomGeometry random(40);
    for (int sample = 0; sample < kCases; ++sample) {
        const point3d p = flat(random.point()), a = flat(random.point()), b = flat(random.point());
        point3d nearest;
        double t;
        closestPointOnSegment(nearest, p, a, b, &t);
        // The two checks belong together. This one alone would accept a point anywhere at the
        // right distance from p; the next one ties it to the segment.
        ASSERT_NEAR(bg::distance(toBoost(p), toBoost(nearest)), bg::distance(toBoost(p), toBoost(a, b)),
                    kAccuracy)
            << "sample " << sample;
        ASSERT_LT(bg::distance(toBoost(nearest), toBoost(a, b)), kAccuracy) << "sample " << sample;
    }
}

TEST(PolylineGeometry, AreasLengthsAndContainmentAgreeWithBoost) {
    RandomGeometry random(41);
    const int pointsPerPolygon = kCases / kPolygons;
    int inside = 0, excluded = 0;
    for (int polygon = 0; polygon < kPolygons; ++polygon) {
        PointVector points = random.starPolygon(random.between(3, 40));
        for (point3d& p : points) {
            p.z = 0;
        }
        const int n = int(points.size());
        const double area = bg::area(toBoost<BoostRing>(points));
        // The tolerance grows with the area, which has to be positive: with a negative one the
        // comparison could not pass.
        ASSERT_NEAR(polygonArea(n, points.data()), area, kAccuracy * area) << "polygon " << polygon;
        const BoostLine outline = outlineOf(points);
        ASSERT_NEAR(pathLength(n, points.data(), 0, -1), bg::length(toBoost<BoostLine>(points)), kAccuracy);
        // Equal indices mean the whole outline with its closing side, while pathLength above stops
        // at the last point.
        ASSERT_NEAR(closedPathLength(n, points.data(), 0, 0), bg::length(outline), kAccuracy);

        BoostPolygon boostPolygon;
        boostPolygon.outer() = toBoost<BoostRing>(points);
        for (int sample = 0; sample < pointsPerPolygon; ++sample) {
            const point3d point{random.uniform(-10, 110), random.uniform(-10, 110), 0};
            if (bg::distance(toBoost(point), outline) < 1e-6) {  // the edge's direction decides
                ++excluded;
                continue;
            }
            const bool ours = pointInPolygon(point, n, points.data());
            ASSERT_EQ(ours, bg::within(toBoost(point), boostPolygon)) << "polygon " << polygon << point;
            inside += ours;
        }
    }
    EXPECT_LT(excluded, kCases / 100);
    // More than 5000 points must fall inside, or the agreement could come from outside points
    // alone.
    EXPECT_GT(inside, kCases / 20);
}

}  // namespace
