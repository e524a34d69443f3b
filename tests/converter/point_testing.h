// Point comparison and printing shared by the converter's geometry tests.
#pragma once

#include "persistence/point3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using PointVector = std::vector<point3d>;

inline std::ostream& operator<<(std::ostream& out, const point3d& p) {
    return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

inline std::ostream& operator<<(std::ostream& out, const PointVector& points) {
    for (const point3d& p : points) {
        out << p << " ";
    }
    return out;
}

// The distance of two points seen from above.
inline double planeDistance(const point3d& a, const point3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Compares axis by axis, not by distance. The limit itself still counts as near, so a tolerance of
// 0 asks for equal coordinates, and a NaN is never near.
inline bool nearPoint(const point3d& a, const point3d& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Points must agree in number and order; a closed line that starts at another vertex is different.
// On failure the message shows both lists in full.
inline testing::AssertionResult samePoints(const PointVector& actual, const PointVector& expected,
                                           double tolerance = 1e-9) {
    bool same = actual.size() == expected.size();
    // Testing same first ends the loop at once when the sizes differ, so expected is not read past
    // its end.
    for (size_t i = 0; same && i < actual.size(); ++i) {
        same = nearPoint(actual[i], expected[i], tolerance);
    }
    if (same) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << actual << "\nwanted " << expected;
}
