// Arcs in the three principal planes, appended to a point buffer.
#include "geometry/point_list.h"

#include <algorithm>
#include <cmath>

// XZ turns about +Y, so its first in-plane axis is Z (Z x X = Y).
const ArcPlaneAxes kArcPlanes[3] = {
    {&point3d::x, &point3d::y, &point3d::z},
    {&point3d::z, &point3d::x, &point3d::y},
    {&point3d::y, &point3d::z, &point3d::x},
};

namespace {

// Segment count (a whole number, kept as a double so that no angle overflows it) and angle step: 0.05 rad,
// halved above 25 mm and a further fifth above 100 mm, and never fewer than 8 segments (which then share the
// angle over 8.1 steps, so the last one is longer).
void segmentsFor(double angle, double radius, double& segments, double& step) {
    const double sweep = std::fabs(angle);
    segments = std::floor(sweep / 0.05) + 1;
    step = 0.05;
    if (radius > 25) {
        segments *= 2;
        step = 0.025;
    }
    if (radius > 100) {
        segments *= 5;
        step /= 5;
    }
    if (segments < 8) {
        segments = 8;
        step = sweep / 8.1;
    }
}

}  // namespace

bool PointList::appendArc(const point3d& centre, double angle, const point3d& end, int plane) {
    PointList& list = *this;
    if (list.count < 1 || plane < 0 || plane > 2 || !std::isfinite(angle)) {
        return false;
    }
    const ArcPlaneAxes& axes = kArcPlanes[plane];
    const point3d start = list.points[list.count - 1];
    const double ru = start.*axes.u - centre.*axes.u;
    const double rv = start.*axes.v - centre.*axes.v;
    const double radius = std::hypot(ru, rv);
    if (radius < 1e-6) {
        return false;
    }
    double segments;
    double step;
    segmentsFor(angle, radius, segments, step);
    const int room = std::min(int(list.points.size()), kArcBufferLimit);
    const int before = list.count;
    auto append = [&](double theta, double normal) {
        point3d& p = list.points[list.count++];
        const double c = std::cos(theta), s = std::sin(theta);
        p.*axes.u = centre.*axes.u + ru * c - rv * s;
        p.*axes.v = centre.*axes.v + rv * c + ru * s;
        p.*axes.normal = normal;
    };
    const double direction = angle > 0 ? 1.0 : -1.0;
    const double normalStep = (end.*axes.normal - start.*axes.normal) / segments;
    // A zero angle has a zero step: only the end is appended.
    for (int j = 1; step > 0 && j * step <= std::fabs(angle) - step / 2 && list.count < room; ++j) {
        append(direction * j * step, start.*axes.normal + j * normalStep);
    }
    if (list.count < room) {
        append(angle, end.*axes.normal);
    }
    return list.count > before;
}
