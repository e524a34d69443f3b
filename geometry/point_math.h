// Small vector arithmetic on points, shared by the geometry files and the converter's.
#pragma once

#include "persistence/point3d.h"

#include <cmath>

namespace point_math {

inline point3d difference(const point3d& a, const point3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline point3d sum(const point3d& a, const point3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline point3d scaled(const point3d& v, double factor) {
    return {v.x * factor, v.y * factor, v.z * factor};
}

inline double dot(const point3d& a, const point3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The z of the cross product: positive when b turns left from a.
inline double planeCross(const point3d& a, const point3d& b) {
    return a.x * b.y - a.y * b.x;
}

inline double squaredLength(const point3d& v) {
    return dot(v, v);
}

inline double length(const point3d& v) {
    return std::sqrt(squaredLength(v));
}

inline double distance(const point3d& a, const point3d& b) {
    return std::sqrt(squaredLength(difference(a, b)));
}

inline double planeDistance(const point3d& a, const point3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The point's projection on the XY plane.
inline point3d flat(const point3d& p) {
    return {p.x, p.y, 0};
}

// The length of a vector's projection on the XY plane.
inline double planeLength(const point3d& v) {
    return std::hypot(v.x, v.y);
}

// The same as a plain square root: std::hypot guards against overflow that millimetre coordinates
// never reach, at several times the cost, which counts where distances are asked by the million.
inline double xyDistance(const point3d& a, const point3d& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// a + t (b - a)
inline point3d along(const point3d& a, const point3d& b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

}  // namespace point_math
