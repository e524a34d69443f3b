/*
 * Manages one zero-filled calloc block of points, replaced rather than resized, so pointers into
 * it go stale after a reset or a storePoint that grows.
 */
#include "converter/geometry/cnv_point_array.h"

#include <cstdlib>
#include <cstring>

namespace {

point3d* zeroPoints(int count) {
    return count > 0 ? static_cast<point3d*>(calloc(size_t(count), sizeof(point3d))) : nullptr;
}

}  // namespace

CnvPointArray::CnvPointArray(int count) : count(count > 0 ? count : 0), points(zeroPoints(count)) {}

CnvPointArray::CnvPointArray(int count, const point3d* source) : CnvPointArray(count) {
    // With a count of zero or less there is no block, and source is not read.
    if (points) {
        memcpy(points, source, sizeof(point3d) * size_t(this->count));
    }
}

CnvPointArray::~CnvPointArray() {
    free(points);
}

void CnvPointArray::reset(int size) {
    free(points);
    count = size > 0 ? size : 0;
    points = zeroPoints(size);
}

void CnvPointArray::storePoint(point3d point, int index) {
    if (index >= count - 3) {
        // An empty run starts from 2, so storing at index 0 allocates 4; index 5 in a block of 8
        // gives 16.
        int size = count > 0 ? count : 2;
        while (index >= size - 3) {
            size *= 2;
        }
        point3d* grown = zeroPoints(size);
        const int kept = index < count ? index : count;
        if (kept > 0) {
            memcpy(grown, points, sizeof(point3d) * size_t(kept));
        }
        // The point was passed by value, so it may come from the block freed here.
        free(points);
        points = grown;
        count = size;
    }
    points[index] = point;
}

point3d* CnvPointArray::release() {
    point3d* block = points;
    points = nullptr;
    count = 0;
    return block;
}
