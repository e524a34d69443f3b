// The transforms of VPolyline: moves, turns, scaling, matrices, clamping, end extension and
// densifying. In-place operations touch each point once; the copies allocate one exact block.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/geometry/polygon_ops.h"
#include "converter/polyline/vpolyline.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"

namespace {

constexpr double kClampMinDistance = 0.01;
constexpr double kDensifyStep = 100.0;

// The end point moved along its end segment (from inner to end) by distance, z following the
// slope; the end itself when the segment has no plane length.
point3d extendedEnd(const point3d& end, const point3d& inner, double distance) {
    const point3d outward = point_math::difference(end, inner);
    const double planeLength = std::hypot(outward.x, outward.y);
    if (planeLength == 0.0) {
        return end;
    }
    return point_math::sum(end, point_math::scaled(outward, distance / planeLength));
}

}  // namespace

void VPolyline::translate(const point3d& delta) {
    for (int i = 0; i < npts; ++i) {
        points[i] = point_math::sum(points[i], delta);
    }
    resetExtents();
}

void VPolyline::rotate(const VPolyline& source, const point3d& centre, double angle) {
    if (angle == 0.0) {
        return;
    }
    const double radians = angle * kRadiansPerDegree;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const int count = std::min(npts, source.npts);
    for (int j = 0; j < count; ++j) {
        const double dx = source.points[j].x - centre.x;
        const double dy = source.points[j].y - centre.y;
        points[j].x = dx * cosine - dy * sine + centre.x;
        points[j].y = dx * sine + dy * cosine + centre.y;
    }
    resetExtents();
}

// Built from the points alone, so the properties, tool_comp and the caches start afresh.
std::unique_ptr<VPolyline> VPolyline::rotatedCopy(const point3d& centre, double angle) const {
    auto copy = std::make_unique<VPolyline>(points, npts);
    copy->flags = flags;
    copy->layer = layer;
    copy->direction = direction;
    copy->vert_angle = vert_angle;
    copy->rotate(*this, centre, angle);
    return copy;
}

void VPolyline::scale(double factor) {
    for (int i = 0; i < npts; ++i) {
        points[i] = point_math::scaled(points[i], factor);
    }
    resetExtents();
    area = 0.0;
}

void VPolyline::setZ(double z) {
    for (int i = 0; i < npts; ++i) {
        points[i].z = z;
    }
}

void VPolyline::transform(const Matrix4& matrix) {
    for (int i = 0; i < npts; ++i) {
        matrix.transformPoint(points[i], points[i]);
    }
    resetExtents();
    area = 0.0;
}

// Points pressed onto the corner may meet there, so the near ones go afterwards.
void VPolyline::clampToMaxCorner(const point3d& corner) {
    for (int i = 0; i < npts; ++i) {
        points[i].x = std::min(points[i].x, corner.x);
        points[i].y = std::min(points[i].y, corner.y);
    }
    cnvRemoveNearPoints(npts, points, hasFlag(polyline_flag::closed), kClampMinDistance);
    resetExtents();
    area = 0.0;
}

std::unique_ptr<VPolyline> VPolyline::clampedCopy(const point3d& low, const point3d& high) const {
    auto copy = std::make_unique<VPolyline>(*this);
    for (int i = 0; i < copy->npts; ++i) {
        point3d& p = copy->points[i];
        p.x = std::min(std::max(p.x, low.x), high.x);
        p.y = std::min(std::max(p.y, low.y), high.y);
    }
    copy->area = 0.0;
    return copy;
}

void VPolyline::extendEnds(double distance) {
    if (npts < 2 || hasFlag(polyline_flag::closed)) {
        return;
    }
    const point3d first = extendedEnd(points[0], points[1], distance);
    const point3d last = extendedEnd(points[npts - 1], points[npts - 2], distance);
    points[0] = first;
    points[npts - 1] = last;
    resetExtents();
}

// The step runs along the plane length and z follows it, so a sloped segment gets its points at
// plane distances 100, 200... from its start. Added points lie on the segments: the caches hold.
void VPolyline::densify() {
    if (densified || npts <= 0) {
        return;
    }
    densified = true;
    std::vector<point3d> dense{points[0]};
    for (int j = 1; j < npts; ++j) {
        const point3d delta = point_math::difference(points[j], points[j - 1]);
        const double planeLength = std::hypot(delta.x, delta.y);
        if (planeLength > 0.0) {
            const point3d unit{delta.x / planeLength, delta.y / planeLength, delta.z / planeLength};
            for (double along = kDensifyStep; along < planeLength; along += kDensifyStep) {
                dense.push_back(point_math::sum(points[j - 1], point_math::scaled(unit, along)));
            }
        }
        dense.push_back(points[j]);
    }
    if (int(dense.size()) == npts) {
        return;
    }
    auto* block = static_cast<point3d*>(malloc(sizeof(point3d) * dense.size()));
    std::copy(dense.begin(), dense.end(), block);
    adoptPoints(block, int(dense.size()));
}
