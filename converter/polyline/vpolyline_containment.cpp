// Distance and containment queries of VPolyline against points, point sets and other lines, in
// the plane. Each visits every segment at most once and allocates nothing.
#include <cmath>
#include <limits>

#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"
#include "converter/polyline/segment_walk.h"
#include "converter/polyline/vpolyline.h"
#include "geometry/angles.h"
#include "geometry/polyline_geometry.h"

using point_math::planeDistance;

namespace {

constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr double kLargestFloat = std::numeric_limits<float>::max();

// The closing segment first, taken from the first point to the last, then the segments in order;
// the smallest plane distance from p, or start without a segment.
double smallestDistance(const VPolyline& line, const point3d& p, double start) {
    double smallest = start;
    auto measure = [&](const point3d& a, const point3d& b) {
        smallest = std::fmin(smallest, planeDistance(cnvNearestPointOnSegment(p, a, b), p));
    };
    if (line.npts > 0 && line.hasFlag(polyline_flag::closed)) {
        measure(line.points[0], line.points[line.npts - 1]);
    }
    for (int i = 0; i + 1 < line.npts; ++i) {
        measure(line.points[i], line.points[i + 1]);
    }
    return smallest;
}

// The plane unit vector from a to b, z divided alike; (0, 0, 0) when they share x and y.
point3d planeDirection(const point3d& a, const point3d& b) {
    const double length = planeDistance(a, b);
    if (length == 0.0) {
        return {};
    }
    return {(b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length};
}

}  // namespace

double VPolyline::distanceToPoint(const point3d& p) const {
    return smallestDistance(*this, p, kLargestDouble);
}

double VPolyline::distanceToPointF(const point3d& p) const {
    return smallestDistance(*this, p, kLargestFloat);
}

// The segments are taken from their end back to their start, and a segment this close to p ends
// the walk: nothing later can be nearer by more than the tolerance.
double VPolyline::nearestPoint(const point3d& p, point3d& nearest, int* index) const {
    double best = kLargestDouble;
    int bestIndex = -1;
    // Takes a nearer candidate; answers whether it is close enough to end the walk.
    auto consider = [&](const point3d& candidate, int candidateIndex) {
        const double distance = planeDistance(candidate, p);
        if (!(distance < best)) {
            return false;
        }
        nearest = candidate;
        best = distance;
        bestIndex = candidateIndex;
        return distance < kCnvTolerance;
    };
    if (npts > 0) {
        nearest = points[0];
        best = planeDistance(points[0], p);
        bestIndex = 0;
    }
    for (int i = 1; i < npts; ++i) {
        if (consider(cnvNearestPointOnSegment(p, points[i], points[i - 1]), i)) {
            break;
        }
    }
    if (hasFlag(polyline_flag::closed) && npts > 2) {
        consider(cnvNearestPointOnSegment(p, points[0], points[npts - 1]), 0);
    }
    if (index != nullptr) {
        *index = bestIndex;
    }
    return best;
}

bool VPolyline::isOnOutline(const point3d& q) const {
    return anySegmentInWalkingOrder(*this, [&q](const point3d& a, const point3d& b) {
        double parameter = 0.0;
        cnvNearestPointOnSegment(q, a, b, &parameter);
        return isCollinear(q, a, b) && parameter >= 0.0 && parameter <= 1.0;
    });
}

bool VPolyline::allPointsInside(const point3d* polygon, int count) const {
    for (int i = 0; i < npts; ++i) {
        if (!pointInPolygon(points[i], count, polygon)) {
            return false;
        }
    }
    return true;
}

bool VPolyline::containsPolyline(VPolyline* other) {
    if (!hasFlag(polyline_flag::closed) || other == nullptr || other->npts < 3) {
        return false;
    }
    if (!boxOverlaps(other->getMinCorner(), other->getMaxCorner())) {
        return false;
    }
    return other->allPointsInside(points, npts);
}

// The walk skips segments without plane length. Past the open segments a closed line goes on
// along its closing segment, which may carry the point beyond the first point when the caller's
// length exceeds the line's own; a closing segment without plane length counts as absent. Without
// a segment to go on, the answer is the last point in the direction of the last segment.
point3d VPolyline::pointAtFraction(double fraction, double length, point3d* direction) const {
    point3d unused;
    point3d& heading = direction != nullptr ? *direction : unused;
    heading = {};
    if (npts < 2) {
        return npts == 1 ? points[0] : point3d{};
    }
    if (length < 0.0) {
        length = getLength();
    }
    if (fraction <= 0.0) {
        heading = planeDirection(points[0], points[1]);
        return points[0];
    }
    const point3d& last = points[npts - 1];
    if (fraction < 1.0) {
        const double target = fraction * length;
        double walked = 0.0;
        for (int i = 1; i < npts; ++i) {
            const double d = planeDistance(points[i - 1], points[i]);
            if (d < kCnvTolerance) {
                continue;
            }
            if (walked + d > target) {
                heading = planeDirection(points[i - 1], points[i]);
                return point_math::along(points[i - 1], points[i], (target - walked) / d);
            }
            walked += d;
        }
        const double closing = planeDistance(last, points[0]);
        if (hasFlag(polyline_flag::closed) && closing >= kCnvTolerance) {
            heading = planeDirection(last, points[0]);
            return point_math::along(last, points[0], (target - walked) / closing);
        }
    }
    heading = planeDirection(points[npts - 2], last);
    return last;
}

bool VPolyline::isCircle(double tolerance, double& radius, point3d& centre) {
    if (!hasFlag(polyline_flag::closed) || npts < 4) {
        return false;
    }
    centre = getCenter();
    radius = std::sqrt(std::fabs(getArea()) / kPi);
    for (int i = 0; i < npts; ++i) {
        if (std::fabs(planeDistance(points[i], centre) - radius) > tolerance) {
            return false;
        }
    }
    return true;
}
