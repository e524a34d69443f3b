// The distance, containment and overlap queries of VPolyline on random polygons, judged by
// Boost.Geometry. The polygons are generic: no vertex lies on (or within 1e-6 of) the other's
// outline, where the tolerances decide on purpose.
#include "converter/polyline/vpolyline.h"

#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

namespace {

constexpr int kPairs = 2000;

BoostPolygon polygonOf(const PointVector& points) {
    BoostPolygon polygon;
    polygon.outer() = toBoost<BoostRing>(points);
    return polygon;
}

bool generic(const PointVector& a, const PointVector& b) {
    const BoostLine outlineA = outlineOf(a);
    const BoostLine outlineB = outlineOf(b);
    for (const point3d& p : a) {
        if (bg::distance(toBoost(p), outlineB) < 1e-6) {
            return false;
        }
    }
    for (const point3d& p : b) {
        if (bg::distance(toBoost(p), outlineA) < 1e-6) {
            return false;
        }
    }
    return true;
}

TEST(PolylineContainVsBoost, DistanceToPointIsBoostsDistanceToTheOutline) {
    RandomGeometry random(691);
    for (int n = 0; n < kPairs; ++n) {
        SCOPED_TRACE(n);
        // Flat: on a sloping segment the foot of the perpendicular moves with the rise on purpose.
        PointVector points = random.starPolygon(random.between(3, 30));
        for (point3d& p : points) {
            p.z = 3;
        }
        const point3d probe = random.point();
        auto closedLine = makeLine(points, polyline_flag::closed);
        auto openLine = makeLine(points);
        EXPECT_NEAR(closedLine->distanceToPoint(probe), bg::distance(toBoost(probe), outlineOf(points)),
                    1e-9);
        EXPECT_NEAR(openLine->distanceToPoint(probe),
                    bg::distance(toBoost(probe), toBoost<BoostLine>(points)), 1e-9);
    }
}

// Containment looks at the held line's vertices only, so the holder is convex here: then every
// vertex inside means the whole polygon inside.
TEST(PolylineContainVsBoost, HeldPolylinesAreWithin) {
    RandomGeometry random(692);
    int held = 0;
    for (int n = 0; n < kPairs; ++n) {
        SCOPED_TRACE(n);
        BoostRing hull;
        bg::convex_hull(toBoost<BoostLine>(random.starPolygon(random.between(3, 30))), hull);
        PointVector outer;
        for (const BoostPoint& p : hull) {
            outer.push_back({p.x(), p.y(), 0});
        }
        PointVector inner = random.starPolygon(random.between(3, 12));
        const double shrink = random.uniform(0.05, 0.5);
        const point3d place = random.point();
        const point3d first = inner[0];
        for (point3d& p : inner) {
            p = {place.x + shrink * (p.x - first.x), place.y + shrink * (p.y - first.y), p.z};
        }
        if (!generic(outer, inner)) {
            continue;
        }
        auto outerLine = makeLine(outer, polyline_flag::closed);
        auto innerLine = makeLine(inner, polyline_flag::closed);
        if (outerLine->containsPolyline(innerLine.get())) {
            ++held;
            EXPECT_TRUE(bg::within(polygonOf(inner), polygonOf(outer)));
        }
    }
    EXPECT_GT(held, 100) << "too few held pairs to judge";
}

// The probes can miss two outlines that only cross, so only the positive answers are judged.
TEST(PolylineOverlapVsBoost, OverlappingPolylinesShareInterior) {
    RandomGeometry random(693);
    int overlapping = 0;
    for (int n = 0; n < kPairs; ++n) {
        SCOPED_TRACE(n);
        const PointVector a = random.starPolygon(random.between(3, 30));
        const PointVector b = random.starPolygon(random.between(3, 30));
        if (!generic(a, b)) {
            continue;
        }
        auto lineA = makeLine(a, polyline_flag::closed);
        auto lineB = makeLine(b, polyline_flag::closed);
        if (lineA->overlaps(*lineB)) {
            ++overlapping;
            bg::model::multi_polygon<BoostPolygon> shared;
            bg::intersection(polygonOf(a), polygonOf(b), shared);
            EXPECT_GT(bg::area(shared), 0.0);
        }
    }
    EXPECT_GT(overlapping, 100) << "too few overlapping pairs to judge";
}

}  // namespace
