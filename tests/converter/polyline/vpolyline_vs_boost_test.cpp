// The measures of VPolyline on random lines, judged by Boost.Geometry.
#include "converter/polyline/vpolyline.h"

#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kLines = 2000;

// Relative accuracy of sums over up to 40 points of a 100 mm drawing.
constexpr double kRelative = 1e-9;

void expectBoxAgrees(VPolyline& line, const PointVector& points) {
    BoostBox box;
    bg::envelope(toBoost<BoostLine>(points), box);
    point3d min, max;
    ASSERT_TRUE(line.getExtents(min, max, false));
    EXPECT_EQ(min.x, box.min_corner().x());
    EXPECT_EQ(min.y, box.min_corner().y());
    EXPECT_EQ(max.x, box.max_corner().x());
    EXPECT_EQ(max.y, box.max_corner().y());
    EXPECT_EQ(min.z, points[0].z);
    EXPECT_EQ(max.z, points[0].z);
}

TEST(VPolylineVsBoost, OpenLinesHaveBoostsBoxAndLength) {
    RandomGeometry random(21);
    for (int n = 0; n < kLines; ++n) {
        SCOPED_TRACE(n);
        const PointVector points = random.polyline(random.between(1, 40));
        auto line = makeLine(points);
        expectBoxAgrees(*line, points);
        const double length = bg::length(toBoost<BoostLine>(points));
        EXPECT_NEAR(line->getLength(), length, kRelative * length);
        EXPECT_EQ(line->getArea(), 0.0);
    }
}

// Star polygons are simple, so Boost's area and centroid apply; each is tried in both directions.
TEST(VPolylineVsBoost, ClosedLinesHaveBoostsAreaCentroidBoxAndPerimeter) {
    RandomGeometry random(22);
    for (int n = 0; n < kLines; ++n) {
        SCOPED_TRACE(n);
        const PointVector ccw = random.starPolygon(random.between(3, 40));
        const PointVector cw(ccw.rbegin(), ccw.rend());
        BoostPolygon polygon;
        polygon.outer() = toBoost<BoostRing>(ccw);
        const double area = bg::area(polygon);
        ASSERT_GT(area, 0.0);
        BoostPoint centroid;
        bg::centroid(polygon, centroid);
        const double perimeter = bg::perimeter(polygon);
        for (const PointVector* points : {&ccw, &cw}) {
            auto line = makeLine(*points, polyline_flag::closed);
            const double sign = points == &ccw ? 1.0 : -1.0;
            EXPECT_NEAR(line->getArea(), sign * area, kRelative * area);
            const point3d ours = line->getCentroid();
            EXPECT_NEAR(ours.x, centroid.x(), 1e-9);
            EXPECT_NEAR(ours.y, centroid.y(), 1e-9);
            EXPECT_EQ(ours.z, 0.0);
            EXPECT_NEAR(line->getLength(), perimeter, kRelative * perimeter);
            expectBoxAgrees(*line, *points);
        }
    }
}

// After a load every closed line runs counter-clockwise from its first point and keeps its area.
TEST(VPolylineVsBoost, LoadedClosedLinesRunCounterClockwise) {
    RandomGeometry random(23);
    for (int n = 0; n < kLines; ++n) {
        SCOPED_TRACE(n);
        PointVector points = random.starPolygon(random.between(3, 40));
        if (n % 2) {
            std::reverse(points.begin(), points.end());
        }
        const double area = std::fabs(bg::area(toBoost<BoostRing>(points)));
        auto line = makeLine(points, polyline_flag::closed);
        line->after_load();
        EXPECT_TRUE(nearPoint(line->points[0], points[0], 0));
        EXPECT_GT(line->getArea(), 0.0);
        const double loadedArea = bg::area(toBoost<BoostRing>(pointsOf(*line)));
        EXPECT_NEAR(line->getArea(), loadedArea, kRelative * area);
        // Only points within 0.05 mm of a nearly straight run go.
        EXPECT_NEAR(loadedArea, area, 0.05 * bg::perimeter(toBoost<BoostRing>(points)));
    }
}

}  // namespace
