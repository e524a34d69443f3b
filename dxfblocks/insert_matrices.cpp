/*
 * Builds elementary matrices for row-vector points, each from an identity, and chains three of
 * them to carry a block's shapes to an insert.
 */
#include "dxfblocks/insert_matrices.h"

#include "geometry/angles.h"

#include <cmath>

Matrix4 dxfTranslation(double x, double y, double z) {
    Matrix4 m = Matrix4::identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix4 dxfScaling(double x, double y, double z) {
    Matrix4 m = Matrix4::identity();
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

Matrix4 dxfTurnAboutZ(double degrees) {
    // With row vectors the angle enters negated: (x, y) times these rows turns counter-clockwise.
    const double a = -degrees * kRadiansPerDegree;
    Matrix4 m = Matrix4::identity();
    m.m[0][0] = std::cos(a);
    m.m[0][1] = -std::sin(a);
    m.m[1][0] = std::sin(a);
    m.m[1][1] = std::cos(a);
    return m;
}

Matrix4 dxfProduct(const Matrix4& a, const Matrix4& b, const Matrix4& c) {
    // Two separate results, because multiply must not write into one of its own factors.
    Matrix4 ab;
    Matrix4 abc;
    a.multiply(ab, b);
    ab.multiply(abc, c);
    return abc;
}

Matrix4 dxfInsertMatrix(xmlNode* block, xmlNode* insert, DxfNumberReader number) {
    // With base (10, 0, 0), scale 2 and rotation 90, the point (11, 0, 0) goes to (1, 0, 0), then
    // (2, 0, 0), then (0, 2, 0).
    return dxfProduct(
        dxfTranslation(-number(block, "base-x", 0), -number(block, "base-y", 0), -number(block, "base-z", 0)),
        dxfScaling(number(insert, "scale-x", 1), number(insert, "scale-y", 1), number(insert, "scale-z", 1)),
        dxfTurnAboutZ(number(insert, "rotation", 0)));
}
