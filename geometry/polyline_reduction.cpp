#include "geometry/polyline_reduction.h"

#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"

using namespace point_math;

void removeShortSegments(int& n, point3d* points, bool closed, double minLength) {
    if (n < 2) {
        return;
    }
    if (closed && distance(points[0], points[n - 1]) <= minLength) {
        --n;
    }
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        if (distance(points[i], points[kept - 1]) >= minLength) {
            points[kept++] = points[i];
        }
    }
    n = kept;
}

namespace {

// The walk of simplifyPolyline. P0, P1, P2 are always read from the input order: compaction only
// writes below the first point after the last kept one, so those input points are still intact.
struct Simplifier {
    point3d* points;
    double minSquared;
    double squaredCosineLimit;
    double maxSquared;
    int lastKept = 0;  // input index of K, the last kept point

    // Some input point from the one after K up to P1 lies farther than the minimum distance from
    // the line through K and P2, so dropping P1 would cut that corner. Quadratic on long straight
    // runs, where the scan finds nothing and K stays behind.
    bool cornerBeyondLine(int p1, const point3d& k, const point3d& p2) const {
        const point3d chord = difference(p2, k);
        const double chordSquared = squaredLength(chord);
        for (int q = lastKept + 1; q <= p1; ++q) {
            const point3d toQ = difference(p2, points[q]);
            const double toQSquared = squaredLength(toQ);
            const double along = dot(toQ, chord);
            if (toQSquared >= minSquared && toQSquared - along * along / chordSquared > minSquared) {
                return true;
            }
        }
        return false;
    }

    bool keeps(int p1, const point3d& k) const {
        const point3d& p0 = points[p1 - 1];
        const point3d& p2 = points[p1 + 1];
        const point3d in = difference(points[p1], p0);
        const point3d out = difference(p2, points[p1]);
        const double inSquared = squaredLength(in), outSquared = squaredLength(out);
        const double turn = dot(out, in);
        if (outSquared <= 1e-6) {
            return false;
        }
        if (inSquared > maxSquared || turn < 0) {
            return true;
        }
        if (inSquared >= minSquared && outSquared >= minSquared &&
            turn * turn / (inSquared * outSquared) < squaredCosineLimit) {
            return true;
        }
        if (squaredLength(difference(p2, k)) < minSquared) {
            return false;
        }
        return cornerBeyondLine(p1, k, p2);
    }
};

}  // namespace

void simplifyPolyline(int& n, point3d* points, double minDistance, double squaredCosineLimit,
                      double maxLength) {
    if (n < 3) {
        return;
    }
    Simplifier walk{points, minDistance * minDistance, squaredCosineLimit, maxLength * maxLength};
    int kept = 1;
    for (int p1 = 1; p1 + 1 < n; ++p1) {
        const point3d k = points[kept - 1];
        if (walk.keeps(p1, k)) {
            points[kept++] = points[p1];
            walk.lastKept = p1;
        }
    }
    if (!pointsCoincide(points[n - 1], points[kept - 1])) {
        points[kept++] = points[n - 1];
    }
    n = kept;
}

bool cutAtFirstCrossing(int& n, point3d* points) {
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 2; j + 1 < n; ++j) {
            point3d crossing;
            if (intersectSegments(points[i], points[i + 1], points[j], points[j + 1], crossing)) {
                for (int k = 0; k < j - i; ++k) {  // forward: the points only move down
                    points[1 + k] = points[i + 1 + k];
                }
                points[0] = crossing;
                n = j - i + 2;
                points[n - 1] = crossing;
                return true;
            }
        }
    }
    return false;
}

namespace {

// The end point moved away from its neighbour by the length; unmoved when the two coincide.
void pushOut(point3d& end, const point3d& neighbour, double length) {
    const double segment = distance(end, neighbour);
    if (segment >= kGeometryTolerance) {
        end = along(neighbour, end, 1 + length / segment);
    }
}

}  // namespace

void extendEnds(int n, point3d* points, double length) {
    if (n < 2) {
        return;
    }
    pushOut(points[0], points[1], length);
    pushOut(points[n - 1], points[n - 2], length);
}
