// The one transformation type: a 4x4 matrix of doubles for rotations, mirrors and translations of
// points in millimetres. Points are row vectors: (x, y, z, 1) times the matrix, so the translation
// sits in the last row and a product A x B applies A first, then B. The last column takes no part
// in transforming a point (there is no projective division); users fill it with (0, 0, 0, 1).
// Users fill the sixteen values themselves: this layout and order are what they all rely on.
#pragma once

#include "persistence/point3d.h"

struct Matrix4 {
    double m[4][4] = {};  // m[row][column], row 0 first

    static Matrix4 identity();

    // result = this x b. The result must be a third matrix, never one of the factors.
    Matrix4& multiply(Matrix4& result, const Matrix4& b) const;

    // The row vector (p.x, p.y, p.z, 1) times this matrix, first three entries.
    point3d& transformPoint(point3d& result, const point3d& p) const;

    // Gauss-Jordan inverse of source with diagonal pivoting. A pivot below 1e-6 in magnitude is
    // taken as 1, so a singular source still yields a matrix (the zero matrix gives the identity)
    // and no failure is reported.
    static Matrix4& inverse(Matrix4& result, const Matrix4& source);

    // Gauss-Jordan inverse of source with partial (row) pivoting. When a pivot's magnitude falls
    // below 1e-6 the result is returned exactly as passed in: that unchanged content is the only
    // sign of failure. Result and source may be one matrix.
    static Matrix4& invert(Matrix4& result, const Matrix4& source);

    // The four rows on the standard error stream, "%.4lf " per element, between empty lines.
    void print() const;
};
