/*
 * Checks how Matrix4 transforms points, multiplies and inverts, all in row-vector form: the
 * translation sits in the last row, and in a product the left factor applies first. The operations
 * write into a result passed by the caller and also return it, so the calls can stand inside the
 * comparisons. Results are held against hand-written formulas, special matrices and a table of 200
 * reference inverses.
 */
#include "geometry/matrix4.h"

#include "tests/converter/point_testing.h"
#include "tests/geometry/matrix_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The entries are multiples of 0.25 and none is zero, from -3.25 at [0][0] to 4.25 at [3][3]. They
// are exact in binary, so products with the identity can be compared with tolerance 0.
Matrix4 sample() {
    Matrix4 s;
    for (int i = 0; i < 16; ++i) {
        s.m[i / 4][i % 4] = 0.5 * i - 3.25 + (i % 3);
    }
    return s;
}

TEST(Matrix4, TransformPoint) {
    const Matrix4 s = sample();
    point3d result;
    // The last entry of this row is 4.25, not 1, so the test also shows that the result is not
    // divided by a fourth coordinate.
    EXPECT_TRUE(nearPoint(s.transformPoint(result, {0, 0, 0}), {s.m[3][0], s.m[3][1], s.m[3][2]}, 0))
        << "the origin maps to the last row";

    Matrix4 otherColumn = s;
    for (auto& row : otherColumn.m) {
        row[3] = 1234.5;
    }
    point3d moved;
    s.transformPoint(result, {1.5, -2, 7});
    otherColumn.transformPoint(moved, {1.5, -2, 7});
    EXPECT_TRUE(nearPoint(result, moved, 0)) << "the fourth column has no effect";
    EXPECT_TRUE(nearPoint(result,
                          {1.5 * s.m[0][0] - 2 * s.m[1][0] + 7 * s.m[2][0] + s.m[3][0],
                           1.5 * s.m[0][1] - 2 * s.m[1][1] + 7 * s.m[2][1] + s.m[3][1],
                           1.5 * s.m[0][2] - 2 * s.m[1][2] + 7 * s.m[2][2] + s.m[3][2]},
                          1e-12));

    // Source and result are the same object here, so x may not be overwritten before y and z have
    // been worked out from it. The tolerance covers cos(pi / 2), which is not quite 0 in floating
    // point.
    point3d inPlace{1, 0, 0};
    EXPECT_TRUE(nearPoint(rotationZ(M_PI / 2).transformPoint(inPlace, inPlace), {0, 1, 0}, 1e-15))
        << "turns counter-clockwise, and the result may be the point itself";
}

TEST(Matrix4, Multiply) {
    const Matrix4 s = sample();
    const Matrix4 unit = Matrix4::identity();
    Matrix4 product;
    EXPECT_TRUE(sameMatrix(unit.multiply(product, s), s, 0)) << "identity on the left";
    EXPECT_TRUE(sameMatrix(s.multiply(product, unit), s, 0)) << "identity on the right";

    // T(-P) x R x T(P) turns about P, so P itself stays.
    const point3d pivot{12, -7, 3};
    // The point (13, -7, 3) is first moved to (1, 0, 0), then turned to (cos 0.7, sin 0.7, 0),
    // then moved back by the pivot.
    Matrix4 first, aboutPivot;
    translation(-pivot.x, -pivot.y, -pivot.z).multiply(first, rotationZ(0.7));
    first.multiply(aboutPivot, translation(pivot.x, pivot.y, pivot.z));
    point3d result;
    EXPECT_TRUE(nearPoint(aboutPivot.transformPoint(result, pivot), pivot, 1e-12));
    EXPECT_TRUE(
        nearPoint(aboutPivot.transformPoint(result, {13, -7, 3}), {12 + cos(0.7), -7 + sin(0.7), 3}, 1e-12))
        << "the left factor applies first";
}

TEST(Matrix4, InverseOfTheSpecialMatrices) {
    Matrix4 result;
    EXPECT_TRUE(
        sameMatrix(Matrix4::inverse(result, translation(3, -4, 5.5)), translation(-3, 4, -5.5), 1e-15));
    EXPECT_TRUE(sameMatrix(Matrix4::inverse(result, rotationZ(0.3)), rotationZ(-0.3), 1e-15));
    // This is where inverse and invert part ways: inverse puts 1 in place of a zero pivot and
    // always writes a result, whereas invert leaves the result alone.
    EXPECT_TRUE(sameMatrix(Matrix4::inverse(result, Matrix4()), Matrix4::identity(), 0))
        << "every pivot of the zero matrix is taken as 1";
}

// Each line of the table holds 32 numbers, the source row by row and then its inverse. A line with
// fewer, an empty one included, stops the test.
TEST(Matrix4, InverseMatchesNumpyOnRandomMatrices) {
    std::ifstream table(geometryDataFile("matrix_inverses.txt"));
    ASSERT_TRUE(table.is_open());
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        Matrix4 source, expected, result;
        for (int i = 0; i < 16; ++i) {
            fields >> source.m[i / 4][i % 4];
        }
        for (int i = 0; i < 16; ++i) {
            fields >> expected.m[i / 4][i % 4];
        }
        ASSERT_FALSE(fields.fail()) << "row " << rows;
        EXPECT_TRUE(sameMatrix(Matrix4::inverse(result, source), expected, 1e-9)) << "row " << rows;
        ++rows;
    }
    // Catches a table that was cut short, which would otherwise pass with fewer rows compared.
    EXPECT_EQ(rows, 200);
}

}  // namespace
