// Lengths, distances and containment of a polyline.
#include "jobs/polyline.h"

#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNone = std::numeric_limits<double>::max();

// X/Y length along the points from the first to vertex last.
double planePathLength(const point3d* points, int last) {
    double sum = 0;
    for (int i = 1; i <= last; ++i) {
        sum += point_math::planeDistance(points[i - 1], points[i]);
    }
    return sum;
}

// X/Y distance from p to segment ab.
double segmentDistance(const point3d& p, const point3d& a, const point3d& b) {
    point3d nearest;
    closestPointOnSegment(nearest, point_math::flat(p), point_math::flat(a), point_math::flat(b));
    return point_math::planeDistance(nearest, p);
}

}  // namespace

double Polyline::length(bool recompute) {
    // The cache does not notice changed points: after an edit, recompute must be asked for. A line
    // of length 0 is summed again on every call, as 0 also means not computed.
    if (recompute || cached_length <= 0) {
        cached_length = 0;
        for (int i = 1; i < n_points; ++i) {
            const point3d d{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y,
                            points[i].z - points[i - 1].z};
            cached_length += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
    }
    return cached_length;
}

double Polyline::lengthAlongTo(int k, const point3d& p) const {
    if (n_points < 1) {
        return 0;
    }
    const bool closed = isClosedPolyline(*this);
    // On a closed line the measuring starts at the last point, so the closing segment comes first
    // and its length is added for the later ones.
    if (k <= 0) {
        return closed ? point_math::planeDistance(points[n_points - 1], p) : 0;
    }
    // Vertex k - 1, where segment k starts. On the open line (0,0), (10,0), (10,5), k = 2 and p =
    // (10,2) give 10 + 0 + 2 = 12.
    const int from = std::min(k, n_points) - 1;
    const double closing = closed ? point_math::planeDistance(points[n_points - 1], points[0]) : 0;
    return pathLength(n_points, points.data(), 0, from) + closing +
           point_math::planeDistance(points[from], p);
}

double Polyline::lengthToNearestSegment(const point3d& p) const {
    if (n_points < 2) {
        return n_points ? point_math::planeDistance(points[0], p) : kNone;
    }
    int nearest = 1;
    double best = kNone;
    for (int i = 1; i < n_points; ++i) {
        const double d = segmentDistance(p, points[i - 1], points[i]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Counts the nearest segment whole: for (0,0), (10,0), (10,5) and p = (4,1) the answer is 10,
    // not 4.
    return planePathLength(points.data(), nearest);
}

double Polyline::distanceTo(const point3d& p) const {
    if (n_points < 2) {
        return n_points ? point_math::planeDistance(points[0], p) : kNone;
    }
    double best = kNone;
    for (int i = 1; i < n_points; ++i) {
        best = std::min(best, segmentDistance(p, points[i - 1], points[i]));
    }
    return best;
}

bool Polyline::containsPolyline(const Polyline& other) const {
    if (!isClosedPolyline(*this)) {
        return false;
    }
    // A line without points passes, as nothing in it fails the test.
    for (int i = 0; i < other.n_points; ++i) {
        if (!pointInPolygon(other.points[i], n_points, points.data())) {
            return false;
        }
    }
    return true;
}

bool Polyline::containsAnyPointOf(const Polyline& other) {
    if (!isClosedPolyline(*this) &&
        (n_points < 3 || point_math::planeDistance(points[0], points[n_points - 1]) > length() / 3)) {
        return false;
    }
    for (int i = 0; i < other.n_points; ++i) {
        if (pointInPolygon(other.points[i], n_points, points.data())) {
            return true;
        }
    }
    return false;
}

bool Polyline::inRect(const point3d& low, const point3d& high, bool window) const {
    for (int i = 0; i < n_points; ++i) {
        const point3d& p = points[i];
        const bool inside = p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
        // One test serves both modes: a window ends with false at the first point outside, a
        // crossing with true at the first point inside.
        if (inside != window) {
            return !window;
        }
    }
    return window;
}
