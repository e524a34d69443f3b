// Gap and extent queries of VPolyline: the facing gaps between two outlines, the half size of the
// turned box, the quick box test and the crossing range along a vertical.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "converter/geometry/point_math.h"
#include "converter/polyline/vpolyline.h"
#include "geometry/matrix4.h"

namespace {

constexpr double kNoGap = std::numeric_limits<double>::max();
// A segment whose ends differ less than this across the gap's direction cannot be intersected
// reliably by a line along it, so it measures to its nearer end instead.
constexpr double kFlatWithin = 0.001;

// The coordinate a gap is measured in, and the one whose range decides which probes count.
struct GapAxis {
    double point3d::*measured;
    double point3d::*across;
};
constexpr GapAxis kHorizontal{&point3d::x, &point3d::y};
constexpr GapAxis kVertical{&point3d::y, &point3d::x};

bool withinRange(double value, double end0, double end1) {
    return value >= std::min(end0, end1) && value <= std::max(end0, end1);
}

// Lowers gap to the distance along the axis from p to the segment s0-s1, when p lies within the
// segment's range across the axis (ends included).
void lowerByProbe(const GapAxis& axis, const point3d& p, const point3d& s0, const point3d& s1, double& gap) {
    const double across = p.*axis.across;
    const double a0 = s0.*axis.across;
    const double a1 = s1.*axis.across;
    if (!withinRange(across, a0, a1)) {
        return;
    }
    double distance;
    if (std::fabs(a0 - a1) < kFlatWithin) {
        distance = std::min(point_math::planeDistance(p, s0), point_math::planeDistance(p, s1));
    } else {
        const double m0 = s0.*axis.measured;
        const double m1 = s1.*axis.measured;
        const double reached = ((m1 - m0) * across + m0 * a1 - m1 * a0) / (a1 - a0);
        distance = std::fabs(reached - p.*axis.measured);
    }
    if (distance < gap) {
        gap = distance;
    }
}

// Every segment pair of the two loops that does not run the same way (plane dot product above 0)
// is probed from both ends of each segment against the other segment.
double gapAlong(const GapAxis& axis, const VPolyline& p, const VPolyline& q) {
    double gap = kNoGap;
    for (int i = 0; i < p.npts; ++i) {
        const point3d& p0 = p.points[i];
        const point3d& p1 = p.points[(i + 1) % p.npts];
        for (int k = 0; k < q.npts; ++k) {
            const point3d& q0 = q.points[k];
            const point3d& q1 = q.points[(k + 1) % q.npts];
            if ((p1.x - p0.x) * (q1.x - q0.x) + (p1.y - p0.y) * (q1.y - q0.y) > 0.0) {
                continue;
            }
            lowerByProbe(axis, p0, q0, q1, gap);
            lowerByProbe(axis, p1, q0, q1, gap);
            lowerByProbe(axis, q0, p0, p1, gap);
            lowerByProbe(axis, q1, p0, p1, gap);
        }
    }
    return gap;
}

// Toward zero, held to the int range; false for a NaN.
bool truncatedToInt(double value, int& result) {
    if (std::isnan(value)) {
        return false;
    }
    result = value >= double(INT_MAX) ? INT_MAX : value <= double(INT_MIN) ? INT_MIN : int(value);
    return true;
}

}  // namespace

double VPolyline::horizontalGap(const VPolyline& other) const {
    return gapAlong(kHorizontal, *this, other);
}

double VPolyline::verticalGap(const VPolyline& other) const {
    return gapAlong(kVertical, *this, other);
}

point3d VPolyline::getHalfSize(double angle) {
    if (angle == 0.0) {
        const point3d& min = getMinCorner();
        const point3d& max = getMaxCorner();
        return {(max.x - min.x) * 0.5, (max.y - min.y) * 0.5, (max.z - min.z) * 0.5};
    }
    if (npts <= 0) {
        return {};
    }
    const double t = (-angle) * 3.141592653589793 / 180;
    Matrix4 turn = Matrix4::identity();
    turn.m[0][0] = turn.m[1][1] = std::cos(t);
    turn.m[0][1] = -std::sin(t);
    turn.m[1][0] = std::sin(t);
    point3d min;
    turn.transformPoint(min, points[0]);
    point3d max = min;
    for (int i = 1; i < npts; ++i) {
        point3d turned;
        turn.transformPoint(turned, points[i]);
        min.x = std::min(min.x, turned.x);
        min.y = std::min(min.y, turned.y);
        max.x = std::max(max.x, turned.x);
        max.y = std::max(max.y, turned.y);
    }
    return {(max.x - min.x) * 0.5, (max.y - min.y) * 0.5, 0.0};
}

// Without points the cache keeps whatever box it holds, and that is what is compared.
bool VPolyline::boxOverlaps(const point3d& a, const point3d& b) {
    getExtents(box_min, box_max, false);
    return !((a.x > box_max.x && b.x > box_max.x) || (a.y > box_max.y && b.y > box_max.y) ||
             (a.x < box_min.x && b.x < box_min.x) || (a.y < box_min.y && b.y < box_min.y));
}

void VPolyline::crossingRangeAtX(int x, int& low, int& high) const {
    low = INT_MAX;
    high = -INT_MAX;
    const double at = x;
    auto take = [&](const point3d& first, const point3d& second) {
        if (!withinRange(at, first.x, second.x)) {
            return;
        }
        const double y = second.x == at ? second.y
                         : first.x == at
                             ? first.y
                             : first.y + (second.y - first.y) * (at - first.x) / (second.x - first.x);
        int crossing;
        if (truncatedToInt(y, crossing)) {
            low = std::min(low, crossing);
            high = std::max(high, crossing);
        }
    };
    for (int i = 1; i < npts; ++i) {
        take(points[i - 1], points[i]);
    }
    if (npts > 0 && hasFlag(polyline_flag::closed)) {
        take(points[npts - 1], points[0]);
    }
}
