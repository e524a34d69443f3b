// The one tolerance of the converter's geometry, in millimetres.
#pragma once

#include "persistence/point3d.h"

#include <cmath>

constexpr double kCnvTolerance = 1e-6;

// Two points coincide when the sum of their absolute coordinate differences, z included, is below
// the tolerance; exactly the tolerance apart they are distinct.
inline bool cnvPointsCoincide(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < kCnvTolerance;
}
