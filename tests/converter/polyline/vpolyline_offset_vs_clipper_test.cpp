// The outline offset of VPolyline against Clipper's mitred offset, as an outside judge of the area
// it encloses. Clipper works on integers, so the points are scaled up first.
#include "converter/polyline/vpolyline.h"

#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>
#include <clipper.hpp>

#include <cmath>

namespace {

constexpr double kScale = 1e7;

// Convex polygons, counter-clockwise, whose corners all turn by less than 152 degrees, where both
// offsets lengthen the mitre alike.
PointVector convexPolygon(RandomGeometry& random) {
    for (;;) {
        BoostRing hull;
        bg::convex_hull(toBoost<BoostLine>(random.starPolygon(random.between(3, 24))), hull);
        PointVector points;
        for (const BoostPoint& p : hull) {
            points.push_back({p.x(), p.y(), 0});
        }
        bool mild = points.size() >= 3;
        for (size_t i = 0; mild && i < points.size(); ++i) {
            const point3d& a = points[(i + points.size() - 1) % points.size()];
            const point3d& v = points[i];
            const point3d& b = points[(i + 1) % points.size()];
            const double cosine = ((v.x - a.x) * (b.x - v.x) + (v.y - a.y) * (b.y - v.y)) /
                                  (std::hypot(v.x - a.x, v.y - a.y) * std::hypot(b.x - v.x, b.y - v.y));
            mild = cosine > -0.88 && std::hypot(b.x - v.x, b.y - v.y) > 0.5;
        }
        if (mild) {
            return points;
        }
    }
}

// Clipper grows for a positive delta; the miter limit is set past any mitre these corners make.
ClipperLib::Paths clipperOffset(const PointVector& points, double distance) {
    ClipperLib::Path path;
    for (const point3d& p : points) {
        path.push_back(
            {ClipperLib::cInt(std::llround(p.x * kScale)), ClipperLib::cInt(std::llround(p.y * kScale))});
    }
    ClipperLib::ClipperOffset offset(10.0);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, distance * kScale);
    return solution;
}

TEST(PolylineOffsetVsClipper, AreasAgreeOnConvexPolygons) {
    RandomGeometry random(702);
    int compared = 0;
    for (int n = 0; n < 1000; ++n) {
        SCOPED_TRACE(n);
        const PointVector ccw = convexPolygon(random);
        const double distance = random.uniform(0.1, 2.0) * (n % 2 ? -1 : 1);
        const ClipperLib::Paths reference = clipperOffset(ccw, distance);
        if (reference.size() != 1 || reference[0].size() != ccw.size()) {
            continue;  // a side vanished, or Clipper squared a corner
        }
        const double referenceArea = ClipperLib::Area(reference[0]) / (kScale * kScale);
        for (const PointVector& points : {ccw, PointVector(ccw.rbegin(), ccw.rend())}) {
            auto result = makeLine(points, polyline_flag::closed)->offsetCopy(distance, false);
            ASSERT_EQ(result->npts, int(ccw.size()));
            EXPECT_NEAR(std::fabs(result->getArea()), referenceArea, 1e-6 * referenceArea);
        }
        ++compared;
    }
    EXPECT_GT(compared, 500) << "too few polygons compared";
}

}  // namespace
