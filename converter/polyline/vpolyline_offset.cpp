// The offsets of VPolyline: the cleaned outline offset, the bare mitred offset and the unjoined
// segment offset. The point work is done by the point-array services; this file fixes their order,
// their constants and what the new line takes from its source.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "converter/geometry/mitre_offset.h"
#include "converter/geometry/polygon_ops.h"
#include "converter/polyline/vpolyline.h"
#include "geometry/polyline_geometry.h"

namespace {

// Points closer than this carry no direction worth offsetting.
constexpr double kThinning = 0.01;
// Spikes left where the offset folded back on itself.
constexpr double kSpikeLength = 0.25;
constexpr double kNoDistance = 1e-6;

// Takes over a C-allocated array.
struct FreedPoints {
    point3d* points;
    ~FreedPoints() { free(points); }
};

}  // namespace

// A closed line grows for a positive distance whatever way it runs, so a clockwise one (negative
// area) is offset to the left. An offset that lost more than half the area folded through itself.
std::unique_ptr<VPolyline> VPolyline::offsetCopy(double distance, bool squareCorners) {
    if (npts <= 2) {
        return std::make_unique<VPolyline>(*this);
    }
    const bool isClosed = hasFlag(polyline_flag::closed);
    cnvRemoveNearPoints(npts, points, isClosed, kThinning);
    const double signedDistance = getArea() < 0 ? -distance : distance;
    int count = npts;
    FreedPoints offset{cnvMitreOffset(signedDistance, count, points, isClosed, squareCorners)};
    if (!hasFlag(polyline_flag::keep_loops)) {
        cnvRemoveLoops(count, offset.points, isClosed);
    }
    cnvLowPassFilter(count, offset.points, kSpikeLength, isClosed);
    if (isClosed && std::fabs(getArea()) * 0.5 > std::fabs(polygonArea(count, offset.points))) {
        return std::make_unique<VPolyline>(*this);
    }
    return derivedCopy(offset.points, count);
}

std::unique_ptr<VPolyline> VPolyline::offsetCopySimple(double distance) {
    cnvRemoveNearPoints(npts, points, hasFlag(polyline_flag::closed), kThinning);
    if (std::fabs(distance) <= kNoDistance) {
        return derivedCopy(points, npts);
    }
    int count = npts;
    FreedPoints offset{cnvMitreOffset(distance, count, points, hasFlag(polyline_flag::closed), false)};
    return derivedCopy(offset.points, count);
}

// A segment that only rises in z has no side to move to: it is left out rather than divided by
// its zero plane length.
std::unique_ptr<VPolyline> VPolyline::offsetSegments(double side, double extension) {
    if (std::fabs(side) <= kNoDistance) {
        return derivedCopy(points, npts);
    }
    cnvRemoveNearPoints(npts, points, hasFlag(polyline_flag::closed), kThinning);
    std::vector<point3d> moved;
    moved.reserve(2 * npts + 2);
    auto shift = [&](const point3d& p, const point3d& q) {
        const double length = std::hypot(q.x - p.x, q.y - p.y);
        if (length == 0.0) {
            return;
        }
        const point3d d{(q.x - p.x) / length, (q.y - p.y) / length, (q.z - p.z) / length};
        const point3d normal{d.y, -d.x, 0.0};
        moved.push_back({p.x + side * normal.x - extension * d.x, p.y + side * normal.y - extension * d.y,
                         p.z + side * normal.z - extension * d.z});
        moved.push_back({q.x + side * normal.x + extension * d.x, q.y + side * normal.y + extension * d.y,
                         q.z + side * normal.z + extension * d.z});
    };
    for (int i = 0; i + 1 < npts; ++i) {
        shift(points[i], points[i + 1]);
    }
    if (npts > 0 && hasFlag(polyline_flag::closed)) {
        shift(points[npts - 1], points[0]);
    }
    return derivedCopy(moved.data(), int(moved.size()));
}
