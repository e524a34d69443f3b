#include "geometry/offset_simple.h"

#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace point_math;

namespace {

constexpr double kTurnBackCosine = -0.8830222216;
constexpr double kSimpleArcStep = 0.1;  // radians
constexpr double kPullBackShare = 0.995;

bool planeCoincide(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < kGeometryTolerance;
}

// The path without points that repeat their predecessor in the plane (and, when closed, without a
// last point on the first), so every segment has a direction.
std::vector<point3d> distinctPoints(int n, const point3d* points, bool closed) {
    std::vector<point3d> distinct;
    for (int i = 0; i < n; ++i) {
        if (distinct.empty() || !planeCoincide(points[i], distinct.back())) {
            distinct.push_back(points[i]);
        }
    }
    if (closed && distinct.size() > 1 && planeCoincide(distinct.front(), distinct.back())) {
        distinct.pop_back();
    }
    return distinct;
}

point3d unitDirection(const point3d& a, const point3d& b) {
    const double l = planeDistance(a, b);
    return {(b.x - a.x) / l, (b.y - a.y) / l, 0};
}

// Rotated a quarter turn to the left, times d.
point3d leftShift(const point3d& direction, double d) {
    return {-direction.y * d, direction.x * d, 0};
}

struct SimpleOffset {
    double d;
    bool arcs;
    PointList result;

    // The corner at v between the unit directions in and out.
    void corner(const point3d& v, const point3d& in, const point3d& out) {
        const point3d shiftIn = leftShift(in, d), shiftOut = leftShift(out, d);
        const double cosine = dot(in, out);
        const bool outside = planeCross(in, out) * d < 0;
        if (cosine <= kTurnBackCosine) {
            appendPointGrow(result, sum(v, shiftIn));
            appendPointGrow(result, sum(v, shiftOut));
        } else if (arcs && outside) {
            arc(v, shiftIn, std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))));
        } else {
            appendPointGrow(result, sum(v, scaled(sum(shiftIn, shiftOut), 1 / (1 + cosine))));
        }
    }

    // From v + shift round v by the angle, the way an outside corner turns, in equal steps of at
    // most kSimpleArcStep.
    void arc(const point3d& v, const point3d& shift, double angle) {
        const int steps = std::max(1, int(std::ceil(angle / kSimpleArcStep)));
        const double step = (d > 0 ? -angle : angle) / steps;
        for (int i = 0; i <= steps; ++i) {
            const double c = std::cos(step * i), s = std::sin(step * i);
            appendPointGrow(result, {v.x + shift.x * c - shift.y * s, v.y + shift.x * s + shift.y * c, v.z});
        }
    }
};

// Points nearer than 0.995 |d| to the path move away from their nearest point on it to |d|.
void pullBack(PointList& offset, const std::vector<point3d>& path, bool closed, double d) {
    const int n = int(path.size());
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < offset.count; ++i) {
        point3d& q = offset.points[i];
        point3d nearest = path[0], foot;
        for (int s = 0; s < segments; ++s) {
            closestPointOnSegment(foot, q, path[s], path[(s + 1) % n]);
            if (distance(q, foot) < distance(q, nearest)) {
                nearest = foot;
            }
        }
        const double gap = distance(q, nearest);
        if (gap < kPullBackShare * std::fabs(d) && gap > 0) {
            q = sum(nearest, scaled(difference(q, nearest), std::fabs(d) / gap));
        }
    }
}

}  // namespace

PointList offsetPolylineSimple(int n, const point3d* points, double d, bool closed, bool arcs) {
    const std::vector<point3d> path = distinctPoints(n, points, closed);
    const int count = int(path.size());
    SimpleOffset offset{d, arcs, PointList()};
    if (count < 2) {
        for (const point3d& p : path) {
            appendPointGrow(offset.result, p);
        }
        return offset.result;
    }
    auto direction = [&](int i) { return unitDirection(path[i % count], path[(i + 1) % count]); };
    if (closed) {
        offset.corner(path[0], direction(count - 1), direction(0));
    } else {
        appendPointGrow(offset.result, sum(path[0], leftShift(direction(0), d)));
    }
    for (int i = 1; i + 1 < count; ++i) {
        offset.corner(path[i], direction(i - 1), direction(i));
    }
    if (closed) {
        offset.corner(path[count - 1], direction(count - 2), direction(count - 1));
        appendPointGrow(offset.result, offset.result.points[0]);
    } else {
        appendPointGrow(offset.result, sum(path[count - 1], leftShift(direction(count - 2), d)));
    }
    pullBack(offset.result, path, closed, d);
    return offset.result;
}
