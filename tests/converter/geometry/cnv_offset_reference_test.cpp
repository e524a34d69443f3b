// The converter's offset against an outside reference: Clipper's mitred offset, on convex polygons
// whose corners turn by at most 90 degrees, where both must find the same corners.
#include "converter/geometry/offset_points.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>
#include <clipper.hpp>

#include <cmath>
#include <random>

namespace {

constexpr double kScale = 1e6;  // Clipper works on integers: micrometres of a micrometre

// A counter-clockwise polygon on a circle whose vertices lie 15 to 90 degrees apart, so that every
// corner turns by at most 90 degrees.
PointVector convexPolygon(std::mt19937& engine) {
    std::uniform_real_distribution<double> radius(40, 100);
    std::uniform_real_distribution<double> gap(15, 90);
    std::uniform_real_distribution<double> start(0, 360);
    std::uniform_int_distribution<int> count(4, 16);
    for (;;) {
        const int n = count(engine);
        std::vector<double> gaps(n);
        double total = 0;
        for (double& g : gaps) {
            g = gap(engine);
            total += g;
        }
        bool fits = true;
        for (double& g : gaps) {
            g *= 360 / total;
            fits = fits && g >= 15 && g <= 90;
        }
        if (!fits) {
            continue;
        }
        const double r = radius(engine);
        const point3d centre{start(engine) - 180, start(engine) - 180, 0};
        double angle = start(engine);
        PointVector polygon;
        for (double g : gaps) {
            const double a = angle * M_PI / 180;
            polygon.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0});
            angle += g;
        }
        return polygon;
    }
}

// Clipper's offset: positive deltas grow a counter-clockwise polygon, so it is given -d.
PointVector clipperOffset(const PointVector& polygon, double d) {
    ClipperLib::Path path;
    for (const point3d& p : polygon) {
        path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)),
                          ClipperLib::cInt(std::llround(p.y * kScale)));
    }
    ClipperLib::ClipperOffset offset;
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, -d * kScale);
    PointVector corners;
    if (solution.size() == 1) {
        for (const ClipperLib::IntPoint& p : solution[0]) {
            corners.push_back({double(p.X) / kScale, double(p.Y) / kScale, 0});
        }
    }
    return corners;
}

// Clipper's corners from the one nearest ours[0] on, in the direction in which the next one
// matches ours[1]: then corner i must match ours[i].
testing::AssertionResult sameRing(const PointVector& ours, const PointVector& reference, double tolerance) {
    const size_t n = reference.size();
    if (ours.size() != n + 1) {
        return testing::AssertionFailure() << ours.size() << " points against " << n << " corners";
    }
    size_t start = 0;
    for (size_t i = 1; i < n; ++i) {
        if (planeDistance(reference[i], ours[0]) < planeDistance(reference[start], ours[0])) {
            start = i;
        }
    }
    const bool forward = planeDistance(reference[(start + 1) % n], ours[1]) <=
                         planeDistance(reference[(start + n - 1) % n], ours[1]);
    for (size_t i = 0; i < n; ++i) {
        const point3d& corner = reference[forward ? (start + i) % n : (start + n - i) % n];
        if (planeDistance(corner, ours[i]) > tolerance) {
            return testing::AssertionFailure() << "corner " << i << ": " << ours[i] << " against " << corner;
        }
    }
    return testing::AssertionSuccess();
}

TEST(CnvOffsetReference, ConvexPolygonsGetClippersMitredCorners) {
    std::mt19937 engine(29);
    for (int polygonNumber = 0; polygonNumber < 200; ++polygonNumber) {
        const PointVector polygon = convexPolygon(engine);
        for (double d : {0.5, 1.5, 3.0, -0.5, -1.5, -3.0}) {
            CnvPointArray ours;
            cnvOffsetPoints(ours, d, int(polygon.size()), polygon.data(), true, 0);
            const PointVector result(ours.points, ours.points + ours.count);
            ASSERT_TRUE(sameRing(result, clipperOffset(polygon, d), 1e-5))
                << "polygon " << polygonNumber << " of " << polygon.size() << " corners, d " << d;
        }
    }
}

}  // namespace
