// Joining, trimming and point removal on converter lines.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/point_chain.h"
#include "converter/vcnv_polyline.h"
#include "geometry/polyline_geometry.h"

namespace {

point3d* newBlock(int count) {
    return static_cast<point3d*>(malloc(sizeof(point3d) * size_t(count > 0 ? count : 1)));
}

// Where the cut falls when t is measured from the front of a path: the segment from point i to
// point i + 1 that the running length passes t on, and the length before it. False when no segment
// gets there, or that segment has no length.
bool findCut(const point3d* points, int count, double t, int& segment, double& before) {
    double sum = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const double length = point_math::distance(points[i], points[i + 1]);
        if (sum + length > t) {
            segment = i;
            before = sum;
            return length >= kCnvTolerance;
        }
        sum += length;
    }
    return false;
}

}  // namespace

bool VCnvPolyline::joinWith(VCnvPolyline& other, double tolerance) {
    CnvJoin join;
    if (npts < 2 ||
        !cnvPlanJoin(*this, npts, isClosed(), points[0], points[npts - 1], other, tolerance, join)) {
        return false;
    }
    PointChain chain(points, npts);
    cnvMakeJoin(*this, chain, other, join);
    chain.moveInto(*this);
    return true;
}

void VCnvPolyline::trimEnds(double t) {
    if (npts < 2 || totalLength() <= 2 * t) {
        return;
    }
    int segment = 0;
    double before = 0;
    if (!findCut(points, npts, t, segment, before)) {
        return;
    }
    removeFirstPoints(segment);
    points[0] =
        point_math::along(points[0], points[1], (t - before) / point_math::distance(points[0], points[1]));
    reverse();
    if (findCut(points, npts, t, segment, before)) {
        removeFirstPoints(segment);
        points[0] = point_math::along(points[0], points[1],
                                      (t - before) / point_math::distance(points[0], points[1]));
    }
    reverse();
}

void VCnvPolyline::removeFirstPoints(int k) {
    if (k <= 0 || k >= npts) {
        return;
    }
    point3d* rest = newBlock(npts - k);
    memcpy(rest, points + k, sizeof(point3d) * size_t(npts - k));
    adoptPoints(rest, npts - k);
}

void VCnvPolyline::removeLastPoints(int k) {
    if (k <= 0 || k >= npts) {
        return;
    }
    point3d* rest = newBlock(npts - k);
    memcpy(rest, points, sizeof(point3d) * size_t(npts - k));
    adoptPoints(rest, npts - k);
}

void VCnvPolyline::copyFirstToLast() {
    if (npts > 0) {
        points[npts - 1] = points[0];
    }
}

// Only points within the ring's height are tested: a point above or below every vertex crosses no
// side, so it is outside whatever the ring's shape.
bool VCnvPolyline::containsAnyPoint(const VCnvPolyline* other) const {
    if (!other || !isClosed()) {
        return false;
    }
    double low = points[0].y;
    double high = points[0].y;
    for (int i = 1; i < npts; ++i) {
        low = std::fmin(low, points[i].y);
        high = std::fmax(high, points[i].y);
    }
    for (int i = 0; i < other->npts; ++i) {
        const point3d& point = other->points[i];
        if (point.y >= low && point.y <= high && pointInPolygon(point, npts, points)) {
            return true;
        }
    }
    return false;
}
