#include "converter/geometry/cnv_point_array.h"
#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"

namespace {

constexpr double kMarkZ = 0.1;

bool marked(const point3d& point) {
    return point.z == kMarkZ;
}

// The highest index from the last down to 1 whose point is not marked; 0 when none is.
int lastUnmarked(const point3d* points, int count) {
    if (count <= 1) {
        return count - 1;
    }
    int e = count - 1;
    while (e > 0 && marked(points[e])) {
        --e;
    }
    return e;
}

// The first meeting of the tail segment with the start segments up to the first that ends at an
// unmarked point.
bool tailMeetsStart(const point3d* points, int e, int i, point3d& meeting) {
    for (int j = 1; j < e; ++j) {
        if (cnvSegmentsIntersect(points[i], points[i + 1], points[j - 1], points[j], meeting)) {
            return true;
        }
        if (!marked(points[j])) {
            return false;
        }
    }
    return false;
}

// The new count once the marked points after points[e] are cut back.
int cutTail(point3d* points, int count, int e) {
    for (int i = e; i <= count - 2; ++i) {
        point3d meeting;
        if (tailMeetsStart(points, e, i, meeting)) {
            if (point_math::xyDistance(meeting, points[e]) > kCnvTolerance) {
                points[e + 1] = meeting;
                return e + 2;
            }
            return e + 1;
        }
    }
    return e + 1;
}

}  // namespace

void CnvPointArray::trimMarkedEnds() {
    const int e = lastUnmarked(points, count);
    if (e > 1 && e != count - 1) {
        count = cutTail(points, count, e);
    }
    int head = 0;
    while (head < count && marked(points[head])) {
        ++head;
    }
    if (head > 0 && head < count - 1) {
        for (int i = head; i < count; ++i) {
            points[i - head] = points[i];
        }
        count -= head;
    }
}
