// The run-time tool-radius compensation of a program path and the compensation of tool wear, both on
// the path in machine coordinates before it is mapped into the workplane.
#include "config/qorcontrol_prefs.h"
#include "geometry/offset_polyline.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"
#include "geometry/polyline_reduction.h"
#include "geometry/tolerance.h"
#include "program/motion_actions.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace point_math;

namespace {

constexpr double kSquaredCosine20 = 0.8830222216;
constexpr double kLongestSegment = 1e12;
constexpr double kStraightCornerCosine = 0.999;

// The sideways shift of a path length l along a segment of direction v and plane length h.
point3d sideShift(const point3d& v, double l, double h) {
    return {l / h * v.y, -l / h * v.x, 0};
}

// Where the two shifted segments through the corner p meet; false when they do not (nearly straight
// corners take the incoming shift).
bool shiftedCorner(const point3d& p, const point3d& in, const point3d& inShift, const point3d& out,
                   const point3d& outShift, point3d& corner) {
    const double cosine = dot(flat(in), flat(out)) / (length(flat(in)) * length(flat(out)));
    if (!(cosine < kStraightCornerCosine)) {
        return false;
    }
    const point3d a = flat(sum(p, inShift));
    const point3d b = flat(sum(p, outShift));
    return intersectSegments(difference(a, flat(in)), sum(a, flat(in)), difference(b, flat(out)),
                             sum(b, flat(out)), corner);
}

}  // namespace

double movePathAction::offsetTolerance(double radius) {
    const double precision = currentPrefs()->filter_precision;
    return std::min(5 * precision, std::max(precision, std::fabs(radius) / 25));
}

void movePathAction::offsetPath(double radius, PointList& list) {
    if (list.count < 2 || std::fabs(radius) < kShortestLength) {
        return;
    }
    const double tolerance = offsetTolerance(radius);
    simplifyPolyline(list.count, list.points.data(), tolerance, kSquaredCosine20, kLongestSegment);
    removeShortSegments(list.count, list.points.data(), false, 2 * tolerance);
    list.separatePlungePoints();
    list = offsetPolyline(-radius, list.count, list.points.data(), false);
}

// The shift of a point grows with the length cut up to it; it is measured on the path as given.
void movePathAction::applyWearCompensation(double radius, double erosion, PointList& list) {
    const int n = list.count;
    if (n < 3) {
        return;
    }
    const double d = radius > 0 ? -erosion : erosion;
    const std::vector<point3d> p(list.points.begin(), list.points.begin() + n);
    double s = 0;
    for (int i = 1; i + 1 < n; ++i) {
        const point3d in = difference(p[i], p[i - 1]);
        const point3d out = difference(p[i + 1], p[i]);
        const double h = xyDistance(p[i], p[i - 1]);
        const double g = xyDistance(p[i + 1], p[i]);
        s += h;
        if (h < kShortestLength && g < kShortestLength) {
            continue;
        }
        const double l = s * d / 1000;
        const point3d inShift = h < kShortestLength ? point3d{} : sideShift(in, l, h);
        const point3d outShift = g < kShortestLength ? point3d{} : sideShift(out, l, g);
        point3d& q = list.points[i];
        point3d corner;
        if (g < kShortestLength) {
            q = sum(q, inShift);
        } else if (h < kShortestLength) {
            q = sum(q, outShift);
        } else if (shiftedCorner(p[i], in, inShift, out, outShift, corner)) {
            q = {corner.x, corner.y, p[i].z};
        } else {
            q = sum(q, inShift);
        }
    }
    const point3d last = difference(p[n - 1], p[n - 2]);
    const double g = xyDistance(p[n - 1], p[n - 2]);
    if (g > kShortestLength) {
        list.points[n - 1] = sum(list.points[n - 1], sideShift(last, (s + g) * d / 1000, g));
    }
}
