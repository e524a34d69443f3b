// Small vector arithmetic on points, shared by the converter's geometry files.
#pragma once

#include "persistence/point3d.h"

#include <cmath>

namespace point_math {

inline point3d difference(const point3d& a, const point3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline double dot(const point3d& a, const point3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline double squaredLength(const point3d& v) {
    return dot(v, v);
}

inline double distance(const point3d& a, const point3d& b) {
    return std::sqrt(squaredLength(difference(a, b)));
}

inline double planeDistance(const point3d& a, const point3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace point_math
