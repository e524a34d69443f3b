// The distance measure and the two cuts that repair an offset path.
#include "geometry/offset_polyline.h"

#include "geometry/point_math.h"
#include "geometry/polyline_distance.h"
#include "geometry/polyline_geometry.h"

#include <cmath>
#include <limits>

using namespace point_math;

namespace {

// Whether segments ab and cd cross in the plane, and where (z 0).
bool crossInPlane(const point3d& a, const point3d& b, const point3d& c, const point3d& d, point3d& x) {
    return intersectSegments(flat(a), flat(b), flat(c), flat(d), x);
}

point3d withZ(const point3d& p, double z) {
    return {p.x, p.y, z};
}

// The list becomes its points [from, to) with the given point in front.
void keepWithFront(PointList& list, const point3d& front, int from, int to) {
    std::vector<point3d>& p = list.points;
    for (int k = 0; k < to - from; ++k) {  // forward: the points only move down
        p[1 + k] = p[from + k];
    }
    p[0] = front;
    list.count = 1 + to - from;
}

}  // namespace

double distanceToPolyline(double r, const point3d& p, int n, const point3d* points, int* nearest, bool closed,
                          double length) {
    if (n < 1) {
        if (nearest) {
            *nearest = 0;
        }
        return std::numeric_limits<double>::max();
    }
    const DistanceWindow window = distanceWindow(r, n, points, closed, length);
    NearestCandidate candidate(p, points);
    for (int i = window.first; i < window.last; ++i) {
        candidate.offerPoint(i);
        candidate.offerSegment(i);
    }
    if (closed) {
        candidate.offerClosing(n);
    }
    return candidate.result(nearest);
}

void trimOffsetEnd(bool atEnd, double d, PointList& list) {
    const int c = list.count;
    if (c < 3) {
        return;
    }
    std::vector<point3d>& p = list.points;
    const point3d& end = atEnd ? p[c - 1] : p[0];
    const point3d& inner = atEnd ? p[c - 2] : p[1];
    const double a = planeDistance(end, inner);
    if (a < kGeometryTolerance) {
        return;
    }
    const double reach = 2 * std::fabs(d) / a;
    const point3d q{end.x + reach * (end.x - inner.x), end.y + reach * (end.y - inner.y), end.z};
    point3d x;
    if (atEnd) {
        for (int i = c - 2; i >= 2; --i) {
            if (intersectSegments(q, p[c - 1], p[i - 1], p[i], x)) {
                p[i] = x;
                list.count = i + 1;
                return;
            }
        }
    } else {
        for (int i = 2; i < c; ++i) {
            if (intersectSegments(q, p[0], p[i - 1], p[i], x)) {
                keepWithFront(list, x, i, c);
                return;
            }
        }
    }
}

namespace {

// Segment k crosses a later, not adjacent segment j: the points k to j - 1 give way to the
// crossing, twice when the heights on either side differ.
bool cutLoopAfter(int k, PointList& list) {
    std::vector<point3d>& p = list.points;
    const int c = list.count;
    point3d x;
    for (int j = k + 2; j < c; ++j) {
        if (crossInPlane(p[k - 1], p[k], p[j - 1], p[j], x)) {
            const double zBefore = p[k].z, zAfter = p[j].z;
            int next = k;
            if (zBefore != zAfter) {
                p[next++] = withZ(x, zBefore);
            }
            p[next++] = withZ(x, zAfter);
            for (int from = j; from < c; ++from) {
                p[next++] = p[from];
            }
            list.count = next;
            return true;
        }
    }
    return false;
}

// A segment crosses the closing segment: keep the part on the side of i.
bool cutAtClosingSegment(int i, PointList& list) {
    std::vector<point3d>& p = list.points;
    const int c = list.count;
    point3d x;
    for (int m = 2; m <= c - 2; ++m) {
        if (crossInPlane(p[m - 1], p[m], p[0], p[c - 1], x)) {
            if (m > i) {
                keepWithFront(list, withZ(x, p[0].z), m, c);
            } else {
                p[m] = withZ(x, p[0].z);
                list.count = m + 1;
            }
            return true;
        }
    }
    return false;
}

// Any two crossing segments of a closed list: keep the loop between them.
bool keepInnerLoop(PointList& list) {
    std::vector<point3d>& p = list.points;
    const int c = list.count;
    point3d x;
    for (int k = 1; k <= c - 2; ++k) {
        for (int r = c - 1; r >= k + 2; --r) {
            if (crossInPlane(p[k - 1], p[k], p[r - 1], p[r], x)) {
                keepWithFront(list, withZ(x, p[r].z), k, r);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool removeOffsetLoop(int i, PointList& list, bool closed) {
    for (int k : {i, i - 1}) {
        if (k >= 1 && k < list.count && cutLoopAfter(k, list)) {
            return true;
        }
    }
    return closed && (cutAtClosingSegment(i, list) || keepInnerLoop(list));
}
