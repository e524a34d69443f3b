// Point and line tests of the converter's polyline, in the plane.
#include <cfloat>

#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"
#include "converter/vcnv_polyline.h"
#include "geometry/polyline_geometry.h"

using point_math::planeDistance;

namespace {

// A segment of no plane length would take every point as collinear at parameter 0, so it holds
// only its own end.
bool segmentHolds(const point3d& a, const point3d& b, const point3d& q) {
    // The test is for nearness to b alone; an a that differs from b by less than the tolerance
    // adds nothing.
    if (planeDistance(a, b) < kCnvTolerance) {
        return cnvPointsCoincide(q, b);
    }
    // Collinearity accepts points beyond the ends as well, so the parameter must then fall in 0 to
    // 1, both ends included.
    if (!isCollinear(q, a, b)) {
        return false;
    }
    double parameter = 0;
    cnvNearestPointOnSegment(q, a, b, &parameter);
    return parameter >= 0 && parameter <= 1;
}

double distanceToSegment(const point3d& p, const point3d& a, const point3d& b) {
    return planeDistance(cnvNearestPointOnSegment(p, a, b), p);
}

}  // namespace

// In a closed line the side from the last point back to the first is tested too. When the last
// point repeats the first, that side has no length and holds just the shared point.
bool VCnvPolyline::pointOnLine(const point3d& q) const {
    if (npts > 0 && isClosed() && segmentHolds(points[npts - 1], points[0], q)) {
        return true;
    }
    for (int i = 1; i < npts; ++i) {
        if (segmentHolds(points[i - 1], points[i], q)) {
            return true;
        }
    }
    return false;
}

// Tests the vertices of other, not the sides between them. A vertex on the ring's boundary counts
// as contained, and an other without points gives true.
bool VCnvPolyline::containsPolyline(const VCnvPolyline& other) const {
    if (!isClosed()) {
        return false;
    }
    for (int i = 0; i < other.npts; ++i) {
        const point3d& p = other.points[i];
        if (!pointInPolygon(p, npts, points) && !pointOnLine(p)) {
            return false;
        }
    }
    return true;
}

bool VCnvPolyline::containsPoint(const point3d& p, bool firstLoopOnly) const {
    if (firstLoopOnly && npts > 3) {
        for (int k = 1; k < npts; ++k) {
            // Starting at k + 2 skips the neighbouring segment, which shares points[k]. Counting m
            // down finds the last segment that meets segment k.
            for (int m = npts - 1; m >= k + 2; --m) {
                point3d meeting;
                if (cnvSegmentsIntersect(points[k - 1], points[k], points[m - 1], points[m], meeting)) {
                    // The loop is points k to m - 1: with k = 1 and m = 4, segments 0-1 and 3-4
                    // meet and points 1, 2 and 3 are the polygon.
                    return pointInPolygon(p, m - k, points + k);
                }
            }
        }
    }
    return pointInPolygon(p, npts, points);
}

double VCnvPolyline::distanceToPoint(const point3d& p) const {
    if (npts == 0) {
        return DBL_MAX;
    }
    if (npts == 1) {
        return planeDistance(points[0], p);
    }
    double smallest = DBL_MAX;
    for (int i = 1; i < npts; ++i) {
        const double distance = distanceToSegment(p, points[i - 1], points[i]);
        if (distance < smallest) {
            smallest = distance;
        }
    }
    return smallest;
}

double VCnvPolyline::lengthToNearestSegment(const point3d& p) const {
    if (npts == 0) {
        return DBL_MAX;
    }
    if (npts == 1) {
        return planeDistance(points[0], p);
    }
    double best = DBL_MAX, walked = 0, result = 0;
    for (int i = 1; i < npts; ++i) {
        // The whole segment is added before the comparison, so the result runs to the end of the
        // nearest segment: for (0,0), (10,0), (10,5) and p at (10,4) it is 15, not 14. On a tie
        // the earlier segment stays.
        walked += planeDistance(points[i - 1], points[i]);
        const double distance = distanceToSegment(p, points[i - 1], points[i]);
        if (distance < best) {
            best = distance;
            result = walked;
        }
    }
    return result;
}

bool VCnvPolyline::insideBox(const point3d& minimum, const point3d& maximum, bool all) const {
    for (int i = 0; i < npts; ++i) {
        const point3d& p = points[i];
        const bool inside = minimum.x <= p.x && p.x <= maximum.x && minimum.y <= p.y && p.y <= maximum.y;
        // The first point that disagrees with all settles the answer: an outside point when all
        // must be inside, an inside point when one is enough. No points gives all itself.
        if (inside != all) {
            return inside;
        }
    }
    return all;
}
