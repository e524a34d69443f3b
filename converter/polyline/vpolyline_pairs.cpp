// Measures between two lines, each a vector rather than a bare number, and the search for the
// closed line along which a line runs. Every pair of vertices, or of vertex and segment, is visited;
// nothing is allocated.
#include <cmath>
#include <limits>

#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"
#include "converter/polyline/vpolyline.h"

using point_math::difference;
using point_math::planeDistance;
using point_math::planeLength;

namespace {

// The direction divided by its plane length, z alike.
point3d planeUnit(const point3d& v) {
    const double length = planeLength(v);
    return {v.x / length, v.y / length, v.z / length};
}

// Keeps the shortest of the vectors offered, the first of equal ones.
struct ShortestVector {
    point3d vector{};
    double best = std::numeric_limits<double>::max();

    bool offer(const point3d& candidate) {
        const double length = planeLength(candidate);
        if (length < best) {
            best = length;
            vector = candidate;
            return true;
        }
        return false;
    }
};

}  // namespace

point3d VPolyline::closestApproach(const VPolyline& other) const {
    ShortestVector shortest;
    if (!hasFlag(polyline_flag::closed) || !other.hasFlag(polyline_flag::closed) || npts == 0 ||
        other.npts == 0) {
        return shortest.vector;
    }
    const int m = other.npts;
    auto measureFrom = [&](const point3d& vertex, const point3d& direction) {
        if (planeLength(direction) < kCnvTolerance) {
            return;
        }
        const point3d u = planeUnit(direction);
        for (int k = 0; k < m; ++k) {
            const point3d& start = other.points[(k + 1) % m];
            const point3d w = difference(start, other.points[k]);
            if (planeLength(w) < kCnvTolerance ||
                std::fabs(point_math::dot(u, planeUnit(w))) < kCnvTolerance) {
                continue;
            }
            shortest.offer(difference(cnvNearestPointOnSegment(vertex, start, other.points[k]), vertex));
        }
    };
    for (int i = 0; i < npts; ++i) {
        measureFrom(points[i], difference(points[(i + 1) % npts], points[i]));
    }
    measureFrom(points[0], difference(points[npts - 1], points[0]));
    return shortest.vector;
}

point3d VPolyline::closestVertexPair(const VPolyline& other) {
    ShortestVector shortest;
    for (int i = 0; i < npts; ++i) {
        for (int j = 0; j < other.npts; ++j) {
            if (shortest.offer(difference(points[i], other.points[j]))) {
                near_index = i;
            }
        }
    }
    return shortest.vector;
}

point3d VPolyline::largestMarkedOffset(const VPolyline& other, const unsigned char* marks,
                                       const unsigned char* otherMarks) const {
    point3d longest{};
    double best = 0;
    const int m = other.npts;
    if (m == 0) {
        return longest;
    }
    auto measure = [&](const point3d& p, const point3d& a, const point3d& b) {
        const point3d offset = difference(cnvNearestPointOnSegment(p, a, b), p);
        if (planeLength(offset) > best) {
            best = planeLength(offset);
            longest = offset;
        }
    };
    for (int i = 0; i < npts; ++i) {
        if (!marks[i]) {
            continue;
        }
        if (otherMarks[0] || otherMarks[m - 1]) {
            measure(points[i], other.points[m - 1], other.points[0]);
        }
        for (int k = 1; k < m; ++k) {
            if (otherMarks[k - 1] || otherMarks[k]) {
                measure(points[i], other.points[k - 1], other.points[k]);
            }
        }
    }
    return longest;
}

namespace {

// A host point agrees with the line's point k when it lies on it or anywhere on the line.
bool agrees(const VPolyline& line, int k, const point3d& hostPoint) {
    return planeDistance(hostPoint, line.points[k]) <= kCnvTolerance ||
           line.distanceToPointF(hostPoint) <= kCnvTolerance;
}

// Whether the host's points after j, stepping by step (+1 or -1, never back to the host's first
// point), agree with the line's points from its second on, as far as both reach.
bool runsAlong(const VPolyline& line, const VPolyline& host, int j, int step) {
    for (int k = 1; k < line.npts; ++k) {
        const int h = j + step * k;
        if (step > 0 ? h >= host.npts : h <= 0) {
            break;
        }
        if (!agrees(line, k, host.points[h])) {
            return false;
        }
    }
    return true;
}

// Where the line starts on host, or false when host does not carry it. Only the first host vertex
// on the line's first point is tried.
bool startOnHost(const VPolyline& line, const VPolyline& host, int& index) {
    if (!host.hasFlag(polyline_flag::closed)) {
        return false;
    }
    int j = 0;
    while (j < host.npts && planeDistance(host.points[j], line.points[0]) >= kCnvTolerance) {
        ++j;
    }
    if (j == host.npts) {
        return false;
    }
    if (j == 0 && planeDistance(host.points[host.npts - 1], line.points[1]) < kCnvTolerance) {
        index = host.npts - 1;
        return true;
    }
    if (runsAlong(line, host, j, 1)) {
        index = j;
        return true;
    }
    if (runsAlong(line, host, j, -1)) {
        index = line.npts - j;
        return true;
    }
    return false;
}

}  // namespace

VPolyline* VPolyline::findHostPolyline(col_list<VPolyline>& lines, int& index) const {
    if (npts < 2) {
        return nullptr;
    }
    const int count = lines.count;
    for (int n = 0; n < count; ++n) {
        VPolyline* host = lines.get_current();
        if (host && startOnHost(*this, *host, index)) {
            return host;
        }
        if (lines.first) {
            lines.current = lines.current->next;
        }
    }
    return nullptr;
}
