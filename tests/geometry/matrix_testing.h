// Matrices the geometry and kinematics tests build, and the folder of their reference tables.
#pragma once

#include "geometry/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

inline std::string geometryDataFile(const std::string& name) {
    return std::string(GEOMETRY_TEST_DATA) + "/" + name;
}

inline Matrix4 translation(double x, double y, double z) {
    Matrix4 t = Matrix4::identity();
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

// Turns points counter-clockwise about z by the angle in radians (row-vector form).
inline Matrix4 rotationZ(double angle) {
    Matrix4 r = Matrix4::identity();
    r.m[0][0] = r.m[1][1] = std::cos(angle);
    r.m[0][1] = std::sin(angle);
    r.m[1][0] = -std::sin(angle);
    return r;
}

// Every entry within tolerance; the first that is not, in the failure message.
inline testing::AssertionResult sameMatrix(const Matrix4& a, const Matrix4& b, double tolerance) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= tolerance)) {
                return testing::AssertionFailure()
                       << "entry [" << i << "][" << j << "]: " << a.m[i][j] << " vs " << b.m[i][j];
            }
        }
    }
    return testing::AssertionSuccess();
}
