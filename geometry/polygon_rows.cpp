#include "geometry/polygon_rows.h"

#include "geometry/polyline_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// A grid coordinate, clamped to what an int holds.
int toGrid(double v) {
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

}  // namespace

bool polygonRowSpan(int n, const point3d* points, int y, RowSpan& span) {
    if (n < 3) {
        return false;
    }
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    const point3d* previous = &points[n - 1];
    for (int i = 0; i < n; ++i) {
        const point3d& current = points[i];
        if ((y > current.y) != (y > previous->y)) {
            const double x =
                previous->x + (y - previous->y) * (current.x - previous->x) / (current.y - previous->y);
            left = std::fmin(left, x);
            right = std::fmax(right, x);
        }
        previous = &current;
    }
    if (!(left <= right)) {  // no crossing, or one that is no number
        return false;
    }
    span = {y, toGrid(std::floor(left)), toGrid(std::ceil(right))};
    return true;
}

std::vector<RowSpan> polygonRowSpans(int n, const point3d* points) {
    std::vector<RowSpan> spans;
    if (n < 3) {
        return spans;
    }
    point3d low, high;
    boundingBox2d(n, points, low, high);
    if (!std::isfinite(low.y) || !std::isfinite(high.y)) {
        return spans;
    }
    const int last = toGrid(std::floor(high.y));
    for (int y = toGrid(std::ceil(low.y)); y <= last; ++y) {
        RowSpan span;
        if (polygonRowSpan(n, points, y, span)) {
            spans.push_back(span);
        }
        if (y == INT_MAX) {
            break;
        }
    }
    return spans;
}
