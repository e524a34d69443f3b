// The measures of VPolyline: the cached plane box, its corners and centre, the area centroid, the
// path length, and the box over several lines.
#include <cmath>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/polyline/vpolyline.h"

const point3d g_origin_point;

namespace {

// The empty mark of the box cache. A single differing value, a NaN included, fills the cache.
constexpr double kNoBox = -1.0;

bool boxCacheEmpty(const point3d& min, const point3d& max) {
    return min.x == kNoBox && min.y == kNoBox && max.x == kNoBox && max.y == kNoBox;
}

// Widens the plane extent of min and max by the box lo-hi; z stays.
void widenPlaneBox(point3d& min, point3d& max, const point3d& lo, const point3d& hi) {
    if (min.x > lo.x) {
        min.x = lo.x;
    }
    if (min.y > lo.y) {
        min.y = lo.y;
    }
    if (hi.x > max.x) {
        max.x = hi.x;
    }
    if (hi.y > max.y) {
        max.y = hi.y;
    }
}

// The box over the lines that next() gives one by one, as listExtents and arrayExtents describe it.
template <typename NextLine>
void mergeExtents(int count, NextLine next, point3d& min, point3d& max) {
    if (count <= 0) {
        return;
    }
    next()->getExtents(min, max, false);
    for (int i = 1; i < count; ++i) {
        point3d lo, hi;
        if (next()->getExtents(lo, hi, false)) {
            widenPlaneBox(min, max, lo, hi);
        }
    }
}

}  // namespace

// z is not scanned: both corners keep the first point's z.
bool VPolyline::getExtents(point3d& min, point3d& max, bool force) {
    if (force || boxCacheEmpty(box_min, box_max)) {
        if (npts <= 0) {
            return false;
        }
        box_min = points[0];
        box_max = points[0];
        for (int i = 0; i < npts; ++i) {
            widenPlaneBox(box_min, box_max, points[i], points[i]);
        }
    }
    min = box_min;
    max = box_max;
    return true;
}

const point3d& VPolyline::getMinCorner() {
    return getExtents(box_min, box_max, false) ? box_min : g_origin_point;
}

const point3d& VPolyline::getMaxCorner() {
    return getExtents(box_min, box_max, false) ? box_max : g_origin_point;
}

point3d VPolyline::getCenter() {
    point3d min, max;
    getExtents(min, max, false);
    return {(min.x + max.x) * 0.5, (min.y + max.y) * 0.5, (min.z + max.z) * 0.5};
}

// The centroid of the ring's triangles from the origin, weighted by their signed areas.
point3d VPolyline::getCentroid() {
    if (!hasFlag(polyline_flag::closed) || npts <= 0) {
        return {};
    }
    const double signed_area = npts < 3 ? 0.0 : getArea();
    if (std::fabs(signed_area) < kCnvTolerance) {
        return points[0];
    }
    double sum_x = 0.0;
    double sum_y = 0.0;
    for (int i = 0, j = npts - 1; i < npts; j = i++) {
        const double cross = points[j].x * points[i].y - points[i].x * points[j].y;
        sum_x += (points[i].x + points[j].x) * cross;
        sum_y += (points[i].y + points[j].y) * cross;
    }
    centroid_cache = {sum_x / (6.0 * signed_area), sum_y / (6.0 * signed_area), 0.0};
    return centroid_cache;
}

double VPolyline::getLength() const {
    if (npts <= 1) {
        return 0.0;
    }
    double length =
        hasFlag(polyline_flag::closed) ? point_math::planeDistance(points[npts - 1], points[0]) : 0.0;
    for (int i = 1; i < npts; ++i) {
        length += point_math::planeDistance(points[i - 1], points[i]);
    }
    return length;
}

void VPolyline::resetExtents() {
    box_min.x = box_min.y = kNoBox;
    box_max.x = box_max.y = kNoBox;
}

void VPolyline::listExtents(col_list<VPolyline>& lines, point3d& min, point3d& max) {
    lines.current = lines.first;
    mergeExtents(
        lines.count,
        [&lines] {
            VPolyline* line = lines.get_current();
            lines.current = lines.current->next;
            return line;
        },
        min, max);
}

void VPolyline::arrayExtents(VPolyline* const* lines, int count, point3d& min, point3d& max) {
    int i = 0;
    mergeExtents(
        count, [&] { return lines[i++]; }, min, max);
}
