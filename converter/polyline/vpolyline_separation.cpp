// How one line stands relative to another, as one vector from the other towards this line.
#include <cmath>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/polyline/vpolyline.h"

namespace {

point3d negated(const point3d& v) {
    return {-v.x, -v.y, -v.z};
}

}  // namespace

point3d VPolyline::separationVector(VPolyline* other, bool& overlapping, bool useSegments) {
    overlapping = false;
    if (!other) {
        return {};
    }
    std::vector<unsigned char> marks(size_t(npts > 0 ? npts : 0));
    std::vector<unsigned char> otherMarks(size_t(other->npts > 0 ? other->npts : 0));
    near_index = -1;
    other->near_index = -1;
    overlapping = markPointsInside(*other, marks.data(), otherMarks.data());
    // Both candidates point from other towards this line; the calls keep this order.
    point3d a, b;
    if (useSegments) {
        a = negated(closestApproach(*other));
        b = other->closestApproach(*this);
    } else {
        a = closestVertexPair(*other);
        b = negated(other->closestVertexPair(*this));
    }
    const bool bLonger = point_math::planeLength(b) > point_math::planeLength(a);
    if (overlapping) {
        return bLonger ? b : a;
    }
    return bLonger ? a : b;
}
