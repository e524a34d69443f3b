/*
 * Checks Matrix4::invert, which writes the inverse of its second argument into its first and
 * returns a reference to that first one. When a pivot is too small it leaves the result as it was,
 * so the tests fill the result with a marker value first and compare afterwards. Known inverses,
 * refused matrices, inversion in place and random products are covered, and at the end the text
 * that print sends to stderr.
 */
#include "geometry/matrix4.h"

#include "tests/geometry/matrix_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

Matrix4 fromRows(const double (&rows)[4][4]) {
    Matrix4 matrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix.m[r][c] = rows[r][c];
        }
    }
    return matrix;
}

// Gives a result matrix contents that no expected inverse has, so an entry left unwritten, or one
// written by a refused call, shows up in the comparison.
Matrix4 filledWith(double value) {
    Matrix4 matrix;
    for (auto& row : matrix.m) {
        for (double& entry : row) {
            entry = value;
        }
    }
    return matrix;
}

TEST(MatrixInvert, KnownInverses) {
    struct Case {
        const char* name;
        Matrix4 source;
        Matrix4 expected;
        double tolerance;
    };
    const Matrix4 swapXY = fromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    // A tolerance of 0 asks for exact equality. The binary translation can meet it because 0.5,
    // 0.25 and 0.125 are exact in binary and smaller than the 1 on the diagonal, so no rows are
    // exchanged.
    const Case cases[] = {
        {"identity", Matrix4::identity(), Matrix4::identity(), 0},
        {"binary translation, exact", translation(0.5, 0.25, 0.125), translation(-0.5, -0.25, -0.125), 0},
        // The last row comes to the top in the first step, so rounding creeps in.
        {"translation", translation(3, 4, 5), translation(-3, -4, -5), 1e-12},
        {"z rotation gives its transpose", rotationZ(0.6), rotationZ(-0.6), 1e-15},
        {"a zero first pivot is cured by the exchange", swapXY, swapXY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 result = filledWith(99);
        EXPECT_EQ(&Matrix4::invert(result, c.source), &result);
        EXPECT_TRUE(sameMatrix(result, c.expected, c.tolerance));
    }
}

// The refusal goes by the size of the pivot, not by whether an inverse exists: the matrix with
// 1e-7 on its diagonal has one and is refused all the same. A caller gets no error from the return
// value, only an unchanged result.
TEST(MatrixInvert, APivotBelowTheBoundLeavesTheResultAsPassed) {
    Matrix4 zeroRow = translation(1, 2, 3);
    zeroRow.m[1][0] = zeroRow.m[1][1] = zeroRow.m[1][2] = zeroRow.m[1][3] = 0;
    Matrix4 tiny = Matrix4::identity();
    tiny.m[0][0] = tiny.m[1][1] = tiny.m[2][2] = 1e-7;
    // On the tie in the first column row 0 stays the pivot; the second column then offers only
    // 0.9e-6. Taking row 2 instead would have left 1.4e-6 there and let the matrix through.
    const Matrix4 tieKeepsRow0 =
        fromRows({{1, 0, 1, 0}, {-1, 0.5e-6, 0, 0}, {1, 0.9e-6, 0, 0}, {0, 0, 0, 1}});
    for (const Matrix4& source : {zeroRow, tiny, tieKeepsRow0}) {
        Matrix4 result = filledWith(-7.5);
        Matrix4::invert(result, source);
        EXPECT_TRUE(sameMatrix(result, filledWith(-7.5), 0));
        // In place, the refused matrix must come back whole, so elimination may not leave
        // half-finished rows in the caller's matrix.
        Matrix4 inPlace = source;
        Matrix4::invert(inPlace, inPlace);
        EXPECT_TRUE(sameMatrix(inPlace, source, 0));
    }
}

TEST(MatrixInvert, InPlaceGivesTheInverse) {
    Matrix4 matrix = rotationZ(1.1);
    // The 4 outweighs the other entries of the first column, about 0.45 and -0.89, so the in-place
    // run also has to exchange rows. The comparison with the separate result allows no difference
    // at all.
    matrix.m[3][0] = 4;
    matrix.m[2][2] = 2;
    Matrix4 separate;
    Matrix4::invert(separate, matrix);
    Matrix4::invert(matrix, matrix);
    EXPECT_TRUE(sameMatrix(matrix, separate, 0));
}

TEST(MatrixInvert, RandomWellConditionedMatricesTimesTheirInverseGiveTheIdentity) {
    std::mt19937 generator(20261214);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    for (int trial = 0; trial < 500; ++trial) {
        Matrix4 source;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Off the diagonal the entries stay within 10, so three of them add up to 30 at
                // most, while the diagonal is at least 40 in size. Such a matrix always has an
                // inverse. Odd trials take +50 and even ones -50, so pivots of both signs occur.
                source.m[r][c] = entry(generator) * 10 + (r == c ? 50 * (trial % 2 ? 1 : -1) : 0);
            }
        }
        // Rows shuffled, so pivots come from every row.
        std::swap(source.m[trial % 4], source.m[(trial / 4) % 4]);
        Matrix4 inverse, product;
        // invert returns its result, so it can be passed straight on as the right factor. Had it
        // refused, the untouched inverse would not give the identity here.
        source.multiply(product, Matrix4::invert(inverse, source));
        ASSERT_TRUE(sameMatrix(product, Matrix4::identity(), 1e-9)) << "trial " << trial;
    }
}

// The format is an empty line, four rows with a space after each number, and another empty line.
// Numbers are rounded without padding: -0.00006 prints as -0.0001, and 12345.6789 takes the width
// it needs.
TEST(MatrixInvert, PrintsFourDecimalsPerElement) {
    testing::internal::CaptureStderr();
    Matrix4::identity().print();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n1.0000 0.0000 0.0000 0.0000 \n0.0000 1.0000 0.0000 0.0000 \n"
              "0.0000 0.0000 1.0000 0.0000 \n0.0000 0.0000 0.0000 1.0000 \n\n");
    testing::internal::CaptureStderr();
    translation(-0.00006, 12345.6789, 1e-9).print();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n1.0000 0.0000 0.0000 0.0000 \n0.0000 1.0000 0.0000 0.0000 \n"
              "0.0000 0.0000 1.0000 0.0000 \n-0.0001 12345.6789 0.0000 1.0000 \n\n");
}

}  // namespace
