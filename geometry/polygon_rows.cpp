/*
 * Cuts a closed point array with horizontal rows at integer y and reports how far each cut reaches
 * in x. One function answers for a single row and rounds outward, the other fills two arrays for a
 * run of rows and truncates toward zero. Both walk the edges starting from the closing one and
 * share the same crossing test.
 */
#include "geometry/polygon_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// A grid coordinate, clamped to what an int holds.
int toGrid(double v) {
    // Converting a double outside the int range is undefined, so the clamp must come before the
    // cast.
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
        // An edge from y 0 to y 3 crosses rows 1, 2 and 3 but not 0. A level edge never passes, so
        // the division below has no zero divisor.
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

namespace {

constexpr double kFlatEdge = 1e-6;

int truncated(double v) {
    return toGrid(std::trunc(v));
}

// Smallest and largest crossing of row y, truncated; 0 and 0 without one.
void rowCrossings(int n, const point3d* points, int y, int& left, int& right) {
    // The reversed start values leave left above right until the first crossing, which the test
    // after the loop relies on.
    left = INT_MAX;
    right = INT_MIN;
    auto widen = [&](double x) {
        left = std::min(left, truncated(x));
        right = std::max(right, truncated(x));
    };
    const point3d* previous = &points[n - 1];
    for (int i = 0; i < n; ++i) {
        const point3d& current = points[i];
        if ((y > current.y) != (y > previous->y)) {
            if (std::fabs(current.y - previous->y) < kFlatEdge) {
                widen(previous->x);
                widen(current.x);
            } else {
                widen(previous->x +
                      (y - previous->y) * (current.x - previous->x) / (current.y - previous->y));
            }
        }
        previous = &current;
    }
    if (left > right) {
        left = right = 0;
    }
}

}  // namespace

void polygonRowSpans(int n, const point3d* points, int& lowest, int& highest, std::vector<int>& left,
                     std::vector<int>& right) {
    left.clear();
    right.clear();
    lowest = highest = 0;
    if (n < 2) {
        return;
    }
    lowest = truncated(points[0].y);
    double top = points[0].y;
    for (int i = 0; i < n; ++i) {
        if (points[i].y < lowest) {
            // With lowest at 5, a point at y 2.3 gives 3, the first row above it; one at exactly 2
            // also gives 3, since row 2 does not lie above that end.
            lowest = truncated(points[i].y + 1);
        }
        top = std::fmax(top, points[i].y);
    }
    highest = truncated(top);
    if (highest < 0) {
        return;
    }
    left.assign(size_t(highest) + 1, 0);
    right.assign(size_t(highest) + 1, 0);
    for (int y = std::max(lowest, 0); y <= highest; ++y) {
        rowCrossings(n, points, y, left[size_t(y)], right[size_t(y)]);
        // Leaving here keeps ++y from overflowing when highest was clamped to INT_MAX.
        if (y == INT_MAX) {
            break;
        }
    }
}
