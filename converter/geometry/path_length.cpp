/*
 * Adds up the 3-D steps between two vertices of a point run.
 */
#include "converter/geometry/path_length.h"

#include <utility>

#include "converter/geometry/point_math.h"

double cnvPathLength(int n, const point3d* points, int start, int end) {
    if (n < 2) {
        return 0;
    }
    // Resolved before the swap, which would otherwise make the negative value the start index.
    if (end < 0) {
        end = n - 1;
    }
    if (end < start) {
        std::swap(start, end);
    }
    double length = 0;
    for (int i = start + 1; i <= end; ++i) {
        length += point_math::distance(points[i], points[i - 1]);
    }
    return length;
}
