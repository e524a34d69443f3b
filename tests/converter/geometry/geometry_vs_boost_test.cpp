// Random cases judged by Boost.Geometry. The tables in the other files pin the tolerance rules;
// here the cases that those rules decide are left out, and everything else must agree.
#include "converter/geometry/polygon_ops.h"
#include "converter/geometry/segments.h"
#include "geometry/polyline_geometry.h"

#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kSegmentPairs = 100000;
constexpr int kPolygons = 1000;
constexpr int kPointsPerPolygon = 100;

// The crossing point comes from heights taken as square roots of differences of squares, which
// keeps about 1e-7 mm of a 100 mm drawing once ends stay 1e-3 mm clear of the other segment.
constexpr double kMeetingAccuracy = 1e-6;

TEST(CnvSegments, RandomSegmentPairsAgreeWithBoost) {
    RandomGeometry random(11);
    int meetings = 0;
    int excluded = 0;
    for (int pair = 0; pair < kSegmentPairs; ++pair) {
        const point3d p0 = random.point(), p1 = random.point(), q0 = random.point(), q1 = random.point();
        const BoostSegment p = toBoost(p0, p1);
        const BoostSegment q = toBoost(q0, q1);
        if (decidedByTolerance(p, q)) {
            ++excluded;
            continue;
        }
        point3d meeting;
        const bool meets = cnvSegmentsIntersect(p0, p1, q0, q1, meeting);
        ASSERT_EQ(meets, bg::intersects(p, q)) << "pair " << pair << ": " << p0 << p1 << q0 << q1;
        if (!meets) {
            continue;
        }
        ++meetings;
        std::vector<BoostPoint> crossing;
        bg::intersection(p, q, crossing);
        ASSERT_EQ(crossing.size(), 1u) << "pair " << pair;
        ASSERT_NEAR(meeting.x, crossing[0].x(), kMeetingAccuracy) << "pair " << pair;
        ASSERT_NEAR(meeting.y, crossing[0].y(), kMeetingAccuracy) << "pair " << pair;
        ASSERT_EQ(meeting.z, p0.z) << "pair " << pair;
    }
    EXPECT_LT(excluded, kSegmentPairs / 100);
    EXPECT_GT(meetings, kSegmentPairs / 10);
}

// The distance from a point to its nearest point on a segment is the point-to-segment distance,
// with z left at 0 (the parameter's dot product takes z in, the plane distance does not).
TEST(CnvSegments, RandomNearestPointsAgreeWithBoost) {
    RandomGeometry random(12);
    int excluded = 0;
    for (int sample = 0; sample < kSegmentPairs; ++sample) {
        point3d p = random.point(), a = random.point(), b = random.point();
        p.z = a.z = b.z = 0.0;
        // Within the tolerance of a, or on a segment shorter than it, the answer is a by rule.
        if (bg::distance(toBoost(p), toBoost(a)) < 1e-3 || bg::distance(toBoost(a), toBoost(b)) < 1e-3) {
            ++excluded;
            continue;
        }
        const point3d nearest = cnvNearestPointOnSegment(p, a, b);
        ASSERT_NEAR(bg::distance(toBoost(p), toBoost(nearest)), bg::distance(toBoost(p), toBoost(a, b)), 1e-9)
            << "sample " << sample;
        ASSERT_LT(bg::distance(toBoost(nearest), toBoost(a, b)), 1e-9) << "sample " << sample;
    }
    EXPECT_LT(excluded, kSegmentPairs / 100);
}

// Areas in both orientations, boxes, and points tested against each polygon.
TEST(CnvSegments, RandomPolygonsAgreeWithBoost) {
    RandomGeometry random(13);
    int inside = 0;
    int excluded = 0;
    for (int polygon = 0; polygon < kPolygons; ++polygon) {
        const PointVector points = random.starPolygon(random.between(3, 40));
        const int n = int(points.size());
        const double boostArea = bg::area(toBoost<BoostRing>(points));
        ASSERT_NEAR(polygonArea(n, points.data()), boostArea, 1e-9 * std::fabs(boostArea))
            << "polygon " << polygon;
        const PointVector reversed(points.rbegin(), points.rend());
        ASSERT_NEAR(polygonArea(n, reversed.data()), bg::area(toBoost<BoostRing>(reversed)),
                    1e-9 * std::fabs(boostArea));
        ASSERT_LT(polygonArea(n, reversed.data()), 0.0);

        point3d minimum;
        point3d maximum;
        boundingBox2d(n, points.data(), minimum, maximum);
        BoostBox box;
        bg::envelope(toBoost<BoostLine>(points), box);
        ASSERT_EQ(minimum.x, box.min_corner().x());
        ASSERT_EQ(minimum.y, box.min_corner().y());
        ASSERT_EQ(maximum.x, box.max_corner().x());
        ASSERT_EQ(maximum.y, box.max_corner().y());

        BoostPolygon boostPolygon;
        boostPolygon.outer() = toBoost<BoostRing>(points);
        const BoostLine outline = outlineOf(points);
        for (int sample = 0; sample < kPointsPerPolygon; ++sample) {
            const point3d point{random.uniform(minimum.x - 1, maximum.x + 1),
                                random.uniform(minimum.y - 1, maximum.y + 1), random.uniform(-10, 10)};
            // On the outline the edge's direction decides where Boost answers outside, and within
            // rounding of it either answer may tip.
            if (bg::distance(toBoost(point), outline) < 1e-6) {
                ++excluded;
                continue;
            }
            const bool ours = pointInPolygon(point, n, points.data());
            ASSERT_EQ(ours, bg::within(toBoost(point), boostPolygon))
                << "polygon " << polygon << " " << point;
            inside += ours;
        }
    }
    EXPECT_LT(excluded, kPolygons * kPointsPerPolygon / 100);
    EXPECT_GT(inside, kPolygons * kPointsPerPolygon / 10);
}

// After loop removal Boost must find no crossing between non-adjacent segments, apart from the
// touching and nearly parallel pairs that the tolerances decide.
TEST(CnvPolygonOps, RandomTanglesLeaveNoCrossingForBoost) {
    RandomGeometry random(14);
    int untangled = 0;
    for (int tangle = 0; tangle < 2000; ++tangle) {
        const bool keepLarger = tangle % 2 == 1;
        PointVector points = random.polyline(random.between(4, 12));
        const int before = int(points.size());
        int count = before;
        cnvRemoveLoops(count, points.data(), keepLarger);
        ASSERT_GE(count, 2) << "tangle " << tangle;
        untangled += count < before;
        for (int i = 1; i < count; ++i) {
            for (int k = i + 2; k < count; ++k) {
                const BoostSegment p = toBoost(points[i - 1], points[i]);
                const BoostSegment q = toBoost(points[k - 1], points[k]);
                ASSERT_TRUE(decidedByTolerance(p, q) || !bg::intersects(p, q))
                    << "tangle " << tangle << ", segments " << i << " and " << k;
            }
        }
    }
    EXPECT_GT(untangled, 1000);
}

}  // namespace
