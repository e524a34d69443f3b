/*
 * Answers length, area, crossing, distance and containment questions about segments and point
 * arrays, with nothing remembered between calls. The coincidence tests share one tolerance. The
 * crossing of two polylines compares their boxes and then tries segment against segment, while the
 * distance from a point to a polyline takes the smallest over the nearest points of its segments.
 * Containment and the boxes look at x and y alone.
 */
#include "geometry/polyline_geometry.h"

#include "geometry/point_math.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

// Both of c0, c1 lie beyond both of a0, a1; equal values never count.
bool bothBeyond(double c0, double c1, double a0, double a1) {
    return c0 > a0 && c0 > a1 && c1 > a0 && c1 > a1;
}

// The plane boxes of AB and CD lie apart: CD right of, above, left of or below AB, in that order.
bool boxesApart(const point3d& a, const point3d& b, const point3d& c, const point3d& d) {
    // Negating the coordinates turns "beyond" into "below", so one helper serves all four sides.
    // Boxes that merely touch are not apart and go on to the full test.
    return bothBeyond(c.x, d.x, a.x, b.x) || bothBeyond(c.y, d.y, a.y, b.y) ||
           bothBeyond(-c.x, -d.x, -a.x, -b.x) || bothBeyond(-c.y, -d.y, -a.y, -b.y);
}

bool withinStraightDistance(const point3d& a, const point3d& b) {
    return distance(a, b) < kGeometryTolerance;
}

}  // namespace

bool pointsCoincide(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < kGeometryTolerance;
}

// After the cheap rejections, C and D are placed by their distance tC, tD along AB and hC, hD from
// its line; the crossing divides AB where those heights balance.
bool intersectSegments(const point3d& a, const point3d& b, const point3d& c, const point3d& d,
                       point3d& result) {
    if (boxesApart(a, b, c, d)) {
        return false;
    }
    // Shared ends are settled before the zero-length rejection, so a segment without length can
    // still meet another at an end point. They also return the end itself, free of rounding.
    if (pointsCoincide(a, c) || pointsCoincide(a, d)) {
        result = a;
        return true;
    }
    if (pointsCoincide(b, c) || pointsCoincide(b, d)) {
        result = b;
        return true;
    }
    if (pointsCoincide(a, b) || pointsCoincide(c, d)) {
        return false;
    }
    const point3d ab = difference(b, a), ac = difference(c, a), ad = difference(d, a);
    const double sideC = planeCross(ab, ac), sideD = planeCross(ab, ad);
    // Only a clear position of both ends on the same side rejects; an end within the tolerance of
    // the line still goes on. The values are cross products, so they grow with the length of AB.
    if ((sideC > kGeometryTolerance && sideD > kGeometryTolerance) ||
        (sideC < -kGeometryTolerance && sideD < -kGeometryTolerance)) {
        return false;
    }
    const double l = length(ab);
    const double tC = dot(ac, ab) / l, tD = dot(ad, ab) / l;
    if ((tC < 0 && tD < 0) || (tC > l && tD > l)) {
        return false;
    }
    // The height follows from Pythagoras. Rounding can push the difference slightly below zero for
    // a point on the line, hence the max before the root.
    const double hC = std::sqrt(std::max(0.0, squaredLength(ac) - tC * tC));
    const double hD = std::sqrt(std::max(0.0, squaredLength(ad) - tD * tD));
    // With both heights zero the formula below would divide zero by zero, so collinear segments
    // are answered here.
    if (hC + hD == 0) {
        result = (tC >= 0 && tC <= l) ? c : (tD >= 0 && tD <= l) ? d : a;
        return true;
    }
    // For A (0,0), B (10,0), C (2,3) and D (8,-1) the heights are 3 and 1, and t = (1 * 2 + 3 * 8)
    // / (4 * 10) = 0.65, a crossing at x 6.5.
    const double t = (hD * tC + hC * tD) / ((hC + hD) * l);
    if (!(t >= 0 && t <= 1)) {  // also no number: coordinates that are none meet nothing
        return false;
    }
    result = along(a, b, t);
    return true;
}

point3d& closestPointOnSegment(point3d& result, const point3d& p, const point3d& a, const point3d& b,
                               double* t) {
    const point3d ab = difference(b, a);
    if (withinStraightDistance(p, a) || length(ab) < kGeometryTolerance) {
        if (t) {
            *t = 0;
        }
        result = a;
        return result;
    }
    const double fraction = dot(ab, difference(p, a)) / squaredLength(ab);
    // The caller gets the fraction unclamped: with A (0,0), B (10,0) and P (13,4) it is 1.3 while
    // the result is B. This is how a foot inside the segment can be told from an end.
    if (t) {
        *t = fraction;
    }
    result = fraction <= 0 ? a : fraction >= 1 ? b : along(a, b, fraction);
    return result;
}

double polygonArea(int n, const point3d* points) {
    if (n < 3) {
        return 0.0;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const point3d& before = points[(i + n - 1) % n];
        const point3d& after = points[(i + 1) % n];
        // The corners (0,0), (2,0), (2,2), (0,2) contribute 0, 4, 4 and 0; half the sum is the
        // area 4.
        sum += points[i].x * (after.y - before.y);
    }
    return sum / 2.0;
}

namespace {

double segmentsLength(const point3d* points, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) {
        sum += distance(points[i], points[i + 1]);
    }
    return sum;
}

}  // namespace

double pathLength(int n, const point3d* points, int start, int end) {
    if (n < 2 || start < 0 || start >= n) {
        return 0;
    }
    if (end < 0 || end >= n) {
        end = n - 1;
    }
    return segmentsLength(points, std::min(start, end), std::max(start, end));
}

double closedPathLength(int n, const point3d* points, int first, int second) {
    if (n < 2 || std::min(first, second) < 0 || std::max(first, second) >= n) {
        return 0;
    }
    // For 5 points and indices 3 and 1 this adds 3-4, 4-0 and 0-1. Equal indices give the whole
    // ring.
    return segmentsLength(points, std::max(first, second), n - 1) + distance(points[n - 1], points[0]) +
           segmentsLength(points, 0, std::min(first, second));
}

// An edge from previous to current flips the result when it straddles the point's height and the
// point lies on the side of it that the edge's upward or downward direction selects.
bool pointInPolygon(const point3d& point, int n, const point3d* points) {
    if (n < 3) {
        return false;
    }
    bool inside = false;
    const point3d* previous = &points[n - 1];
    for (int i = 0; i < n; ++i) {
        const point3d& current = points[i];
        const bool aboveCurrent = point.y > current.y;
        if (aboveCurrent != (point.y > previous->y)) {
            // Multiplied out to avoid a division. An edge flips the result when it passes to the
            // left of the point: in the square from (0,0) to (4,4), the point (1,2) is flipped by
            // the edge at x 0 and not by the one at x 4, so it is inside.
            const bool onCountingSide = (current.x - previous->x) * (point.y - previous->y) >=
                                        (point.x - previous->x) * (current.y - previous->y);
            if (onCountingSide == aboveCurrent) {
                inside = !inside;
            }
        }
        previous = &current;
    }
    return inside;
}

bool isClosedPolyline(int n, const point3d* points) {
    for (int back = 1; back <= 3; ++back) {
        // The bound on n keeps the compared index at 2 or more, so the first point is never tested
        // against itself or its direct neighbour.
        if (n > back + 1 && withinStraightDistance(points[0], points[n - back])) {
            return true;
        }
    }
    return false;
}

void boundingBox2d(int n, const point3d* points, point3d& minimum, point3d& maximum) {
    if (n <= 0) {
        minimum = point3d{};
        maximum = point3d{};
        return;
    }
    minimum = points[0];
    maximum = points[0];
    for (int i = 1; i < n; ++i) {
        minimum.x = std::min(minimum.x, points[i].x);
        minimum.y = std::min(minimum.y, points[i].y);
        maximum.x = std::max(maximum.x, points[i].x);
        maximum.y = std::max(maximum.y, points[i].y);
    }
}

bool isCollinear(const point3d& a, const point3d& b, const point3d& c) {
    // With b 1000 away from a, c must lie within 1e-9 of the line; with b 0.001 away, almost 0.001
    // off still passes.
    return std::fabs(planeCross(difference(b, a), difference(c, a))) < kGeometryTolerance;
}

bool intersectPolylines(int nA, const point3d* a, int nB, const point3d* b, point3d& crossing, int* segmentA,
                        int* segmentB) {
    point3d minA, maxA, minB, maxB;
    boundingBox2d(nA, a, minA, maxA);
    boundingBox2d(nB, b, minB, maxB);
    if (maxA.x < minB.x || maxB.x < minA.x || maxA.y < minB.y || maxB.y < minA.y) {
        return false;
    }
    for (int i = 0; i + 1 < nA; ++i) {
        for (int j = 0; j + 1 < nB; ++j) {
            // A failed test leaves crossing untouched, so it can be passed straight through. If
            // one segment of a meets b several times, the lowest j wins, not the crossing nearest
            // to a[i].
            if (intersectSegments(a[i], a[i + 1], b[j], b[j + 1], crossing)) {
                if (segmentA) {
                    *segmentA = i;
                }
                if (segmentB) {
                    *segmentB = j;
                }
                return true;
            }
        }
    }
    return false;
}

double pointPolylineDistance(const point3d& p, int n, const point3d* points) {
    if (n <= 0) {
        return 1e300;
    }
    // Starting from the first point covers an array of one point, for which the loop does not run.
    double nearest = distance(p, points[0]);
    point3d foot;
    for (int i = 0; i + 1 < n; ++i) {
        nearest = std::min(nearest, distance(p, closestPointOnSegment(foot, p, points[i], points[i + 1])));
    }
    return nearest;
}
