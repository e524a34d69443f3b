// The tolerances of the machine's path geometry (controller, programs, jobs), in millimetres, with
// the one test of a point that every planner makes before it moves.
#pragma once

#include "persistence/point3d.h"

#include <cmath>

// A length below this is no length: a segment this short has no direction, and a divisor this small
// is taken as this, so nothing divides by 0. Two points this close coincide.
constexpr double kShortestLength = 1e-6;

// A point whose coordinates are all numbers; a planner refuses any other, so no NaN or infinity
// reaches the axes.
inline bool isFinitePoint(const point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Two points closer than kShortestLength, measured along the axes.
inline bool coincide(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < kShortestLength;
}
