#include "converter/geometry/segments.h"

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "geometry/polyline_geometry.h"

#include <climits>
#include <cmath>

namespace {

// Both a0 and a1 lie beyond both b0 and b1. Equal values never count, so boxes that only touch
// are not apart.
bool bothBeyond(double a0, double a1, double b0, double b1) {
    return a0 > b0 && a0 > b1 && a1 > b0 && a1 > b1;
}

// The cheap first rejection: the plane boxes of the two segments lie apart, with no tolerance.
bool boxesApart(const point3d& p0, const point3d& p1, const point3d& q0, const point3d& q1) {
    return bothBeyond(q0.x, q1.x, p0.x, p1.x) || bothBeyond(q0.y, q1.y, p0.y, p1.y) ||
           bothBeyond(p0.x, p1.x, q0.x, q1.x) || bothBeyond(p0.y, p1.y, q0.y, q1.y);
}

// Twice the signed plane area of the triangle (origin, origin + (dx, dy), q): positive when q lies
// left of the direction. It is not divided by the direction's length.
double sideOf(const point3d& origin, double dx, double dy, const point3d& q) {
    return dx * (q.y - origin.y) - dy * (q.x - origin.x);
}

// Plane distance along the unit direction (dx, dy) / length from origin to the foot of q.
double alongOf(const point3d& origin, double dx, double dy, double length, const point3d& q) {
    return ((q.x - origin.x) * dx + (q.y - origin.y) * dy) / length;
}

// Plane distance of q from the line through origin, given q's foot at `along`; rounding that makes
// the difference of squares negative counts as lying on the line.
double heightOf(const point3d& origin, const point3d& q, double along) {
    const double dx = q.x - origin.x;
    const double dy = q.y - origin.y;
    const double squared = dx * dx + dy * dy - along * along;
    return squared > 0.0 ? std::sqrt(squared) : 0.0;
}

// A segment with no plane length whose ends differ in z runs straight up or down, so in the plane
// it is the single point p. It meets Q when p lies on Q by the side tolerance and the projection
// that an upright Q faces against P, so swapping the two segments keeps the answer; two upright
// segments meet when they stand at the same plane point.
bool planePointOnSegment(const point3d& p, const point3d& q0, const point3d& q1) {
    const double dx = q1.x - q0.x;
    const double dy = q1.y - q0.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0) {
        return std::fabs(p.x - q0.x) + std::fabs(p.y - q0.y) < kCnvTolerance;
    }
    const double along = alongOf(q0, dx, dy, length, p);
    return std::fabs(sideOf(q0, dx, dy, p)) <= kCnvTolerance && along >= 0.0 && along <= length;
}

// Q against the line of P, which has a plane length: side rejection with an absolute tolerance,
// projection rejection, then either a collinear overlap or the crossing fraction of P.
bool meetAlongP(const point3d& p0, const point3d& p1, const point3d& q0, const point3d& q1,
                point3d& meeting) {
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double s0 = sideOf(p0, dx, dy, q0);
    const double s1 = sideOf(p0, dx, dy, q1);
    if ((s0 > kCnvTolerance && s1 > kCnvTolerance) || (s0 < -kCnvTolerance && s1 < -kCnvTolerance)) {
        return false;
    }
    const double w = std::hypot(dx, dy);
    const double a = alongOf(p0, dx, dy, w, q0);
    const double b = alongOf(p0, dx, dy, w, q1);
    if ((a < 0.0 && b < 0.0) || (a > w && b > w)) {
        return false;
    }
    const double h0 = heightOf(p0, q0, a);
    const double h1 = heightOf(p0, q1, b);
    if (h0 + h1 == 0.0) {
        // Collinear overlap: name the first end of Q that lies on P, or P's start when Q covers P.
        meeting = (a >= 0.0 && a <= w) ? q0 : (b >= 0.0 && b <= w) ? q1 : p0;
        return true;
    }
    // The crossing divides P in the ratio of the two heights, whichever side each end is on.
    const double t = (h1 * a + h0 * b) / ((h0 + h1) * w);
    if (t < 0.0 || t > 1.0) {
        return false;
    }
    meeting = point3d{p0.x + t * dx, p0.y + t * dy, p0.z};
    return true;
}

// Walks the segment pairs of A and B, A's segments outside B's box skipped, and hands every
// meeting point to visit until it answers false.
template <typename Visit>
void forEachMeeting(int nA, const point3d* a, int nB, const point3d* b, Visit visit) {
    if (nA <= 1 || nB <= 1) {
        return;
    }
    point3d boxMin;
    point3d boxMax;
    boundingBox2d(nB, b, boxMin, boxMax);
    for (int i = 1; i < nA; ++i) {
        const point3d& a0 = a[i - 1];
        const point3d& a1 = a[i];
        if ((a0.x < boxMin.x && a1.x < boxMin.x) || (a0.x > boxMax.x && a1.x > boxMax.x) ||
            (a0.y < boxMin.y && a1.y < boxMin.y) || (a0.y > boxMax.y && a1.y > boxMax.y)) {
            continue;
        }
        for (int j = 1; j < nB; ++j) {
            point3d meeting;
            if (cnvSegmentsIntersect(a0, a1, b[j - 1], b[j], meeting) && !visit(meeting)) {
                return;
            }
        }
    }
}

// Truncates toward zero; coordinates beyond the int range stop at its ends instead of overflowing.
int truncateToInt(double x) {
    if (x >= double(INT_MAX)) {
        return INT_MAX;
    }
    if (x <= double(INT_MIN)) {
        return INT_MIN;
    }
    return int(x);
}

}  // namespace

bool cnvSegmentsIntersect(const point3d& p0, const point3d& p1, const point3d& q0, const point3d& q1,
                          point3d& meeting) {
    if (boxesApart(p0, p1, q0, q1)) {
        return false;
    }
    if (cnvPointsCoincide(p0, q0) || cnvPointsCoincide(p0, q1)) {
        meeting = p0;
        return true;
    }
    if (cnvPointsCoincide(p1, q0) || cnvPointsCoincide(p1, q1)) {
        meeting = p1;
        return true;
    }
    if (cnvPointsCoincide(p0, p1) || cnvPointsCoincide(q0, q1)) {
        return false;
    }
    if (p0.x == p1.x && p0.y == p1.y) {
        if (!planePointOnSegment(p0, q0, q1)) {
            return false;
        }
        meeting = p0;
        return true;
    }
    return meetAlongP(p0, p1, q0, q1, meeting);
}

bool cnvPolylinesCross(int nA, const point3d* a, int nB, const point3d* b, point3d& meeting) {
    bool found = false;
    forEachMeeting(nA, a, nB, b, [&](const point3d& m) {
        meeting = m;
        found = true;
        return false;
    });
    return found;
}

int cnvPolylineCrossings(int nA, const point3d* a, int nB, const point3d* b, point3d* meetings,
                         int capacity) {
    if (meetings != nullptr && capacity < 0) {
        return 0;
    }
    int count = 0;
    forEachMeeting(nA, a, nB, b, [&](const point3d& m) {
        if (meetings == nullptr) {
            ++count;
            return true;
        }
        meetings[count++] = m;
        return capacity == 0 || count < capacity;
    });
    return count;
}

point3d cnvNearestPointOnSegment(const point3d& p, const point3d& a, const point3d& b, double* parameter) {
    using namespace point_math;
    double t = 0.0;
    point3d nearest = a;
    const double length = planeDistance(a, b);
    if (planeDistance(p, a) >= kCnvTolerance && length >= kCnvTolerance) {
        // The dot product takes z in while the length is the plane length, so on a sloping segment
        // the rise moves the parameter too; callers judge the foot by this value.
        const point3d ab = difference(b, a);
        t = dot(difference(p, a), ab) / (length * length);
        if (t >= 1.0) {
            nearest = b;
        } else if (t > 0.0) {
            nearest = point3d{a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z};
        }
    }
    if (parameter != nullptr) {
        *parameter = t;
    }
    return nearest;
}

void cnvLineCrossingSpan(double y, int n, const point3d* points, int& leftmost, int& rightmost) {
    leftmost = INT_MAX;
    rightmost = INT_MIN;
    auto widen = [&](double x) {
        if (double(leftmost) > x) {
            leftmost = truncateToInt(x);
        }
        if (x > double(rightmost)) {
            rightmost = truncateToInt(x);
        }
    };
    for (int i = 0; i < n; ++i) {
        const point3d& previous = points[i == 0 ? n - 1 : i - 1];
        const point3d& current = points[i];
        if ((y > previous.y) == (y > current.y)) {
            continue;
        }
        if (std::fabs(previous.y - current.y) < kCnvTolerance) {
            widen(previous.x);
            widen(current.x);
        } else {
            widen(current.x + (current.x - previous.x) * (y - current.y) / (current.y - previous.y));
        }
    }
    if (leftmost > rightmost) {
        leftmost = 0;
        rightmost = 0;
    }
}

bool cnvPointInRect(const point3d& point, const point3d* rect) {
    return rect[0].x <= point.x && point.x <= rect[1].x && rect[0].y <= point.y && point.y <= rect[1].y;
}

bool cnvRectInsidePolygon(double x0, double y0, double x1, double y1, const point3d* points, int n) {
    const point3d outline[5] = {{x0, y0, 0.0}, {x1, y0, 0.0}, {x1, y1, 0.0}, {x0, y1, 0.0}, {x0, y0, 0.0}};
    for (int corner = 0; corner < 4; ++corner) {
        if (!pointInPolygon(outline[corner], n, points)) {
            return false;
        }
    }
    for (int edge = 0; edge < 4; ++edge) {
        point3d meeting;
        if (cnvPolylinesCross(2, &outline[edge], n, points, meeting)) {
            return false;
        }
    }
    return true;
}
