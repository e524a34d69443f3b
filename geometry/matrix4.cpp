#include "geometry/matrix4.h"

#include <cmath>
#include <cstdio>
#include <utility>

Matrix4 Matrix4::identity() {
    Matrix4 unit;
    unit.m[0][0] = unit.m[1][1] = unit.m[2][2] = unit.m[3][3] = 1.0;
    return unit;
}

// Written out in full: this runs for every point of every transform and every joint of the
// kinematics, so it stays free of loops and branches.
Matrix4& Matrix4::multiply(Matrix4& result, const Matrix4& b) const {
    const double(&a)[4][4] = m;
    double(&r)[4][4] = result.m;
    r[0][0] = a[0][0] * b.m[0][0] + a[0][1] * b.m[1][0] + a[0][2] * b.m[2][0] + a[0][3] * b.m[3][0];
    r[0][1] = a[0][0] * b.m[0][1] + a[0][1] * b.m[1][1] + a[0][2] * b.m[2][1] + a[0][3] * b.m[3][1];
    r[0][2] = a[0][0] * b.m[0][2] + a[0][1] * b.m[1][2] + a[0][2] * b.m[2][2] + a[0][3] * b.m[3][2];
    r[0][3] = a[0][0] * b.m[0][3] + a[0][1] * b.m[1][3] + a[0][2] * b.m[2][3] + a[0][3] * b.m[3][3];
    r[1][0] = a[1][0] * b.m[0][0] + a[1][1] * b.m[1][0] + a[1][2] * b.m[2][0] + a[1][3] * b.m[3][0];
    r[1][1] = a[1][0] * b.m[0][1] + a[1][1] * b.m[1][1] + a[1][2] * b.m[2][1] + a[1][3] * b.m[3][1];
    r[1][2] = a[1][0] * b.m[0][2] + a[1][1] * b.m[1][2] + a[1][2] * b.m[2][2] + a[1][3] * b.m[3][2];
    r[1][3] = a[1][0] * b.m[0][3] + a[1][1] * b.m[1][3] + a[1][2] * b.m[2][3] + a[1][3] * b.m[3][3];
    r[2][0] = a[2][0] * b.m[0][0] + a[2][1] * b.m[1][0] + a[2][2] * b.m[2][0] + a[2][3] * b.m[3][0];
    r[2][1] = a[2][0] * b.m[0][1] + a[2][1] * b.m[1][1] + a[2][2] * b.m[2][1] + a[2][3] * b.m[3][1];
    r[2][2] = a[2][0] * b.m[0][2] + a[2][1] * b.m[1][2] + a[2][2] * b.m[2][2] + a[2][3] * b.m[3][2];
    r[2][3] = a[2][0] * b.m[0][3] + a[2][1] * b.m[1][3] + a[2][2] * b.m[2][3] + a[2][3] * b.m[3][3];
    r[3][0] = a[3][0] * b.m[0][0] + a[3][1] * b.m[1][0] + a[3][2] * b.m[2][0] + a[3][3] * b.m[3][0];
    r[3][1] = a[3][0] * b.m[0][1] + a[3][1] * b.m[1][1] + a[3][2] * b.m[2][1] + a[3][3] * b.m[3][1];
    r[3][2] = a[3][0] * b.m[0][2] + a[3][1] * b.m[1][2] + a[3][2] * b.m[2][2] + a[3][3] * b.m[3][2];
    r[3][3] = a[3][0] * b.m[0][3] + a[3][1] * b.m[1][3] + a[3][2] * b.m[2][3] + a[3][3] * b.m[3][3];
    return result;
}

point3d& Matrix4::transformPoint(point3d& result, const point3d& p) const {
    const double x = p.x, y = p.y, z = p.z;  // result may be p itself
    result.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    result.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    result.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    return result;
}

namespace {

constexpr double kSmallestPivot = 1e-6;

// The unused diagonal position of largest magnitude; ties go to the lower index.
int choosePivot(const double (&r)[4][4], const bool (&used)[4]) {
    int best = -1;
    for (int k = 0; k < 4; ++k) {
        if (!used[k] && (best < 0 || std::fabs(r[k][k]) > std::fabs(r[best][best]))) {
            best = k;
        }
    }
    return best;
}

}  // namespace

// In-place sweeps: each pivot k turns column k into the elimination factors and row k into the
// scaled pivot row, so after four sweeps the matrix holds the negated inverse.
Matrix4& Matrix4::inverse(Matrix4& result, const Matrix4& source) {
    result = source;
    double(&r)[4][4] = result.m;
    bool used[4] = {false, false, false, false};
    for (int sweep = 0; sweep < 4; ++sweep) {
        const int k = choosePivot(r, used);
        used[k] = true;
        double pivot = r[k][k];
        if (std::fabs(pivot) < kSmallestPivot) {
            pivot = 1.0;
        }
        const double q = -1.0 / pivot;
        r[k][k] = q;
        for (int i = 0; i < 4; ++i) {
            if (i != k) {
                r[i][k] *= q;
            }
        }
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                if (i != k && j != k) {
                    r[i][j] += r[i][k] * r[k][j];
                }
            }
        }
        for (int j = 0; j < 4; ++j) {
            if (j != k) {
                r[k][j] *= q;
            }
        }
    }
    for (auto& row : r) {
        for (double& entry : row) {
            entry = -entry;
        }
    }
    return result;
}

namespace {

// Rows of the source beside rows of the identity; elimination turns the left half into the
// identity and the right half into the inverse.
using AugmentedRows = double[4][8];

// The row from j down whose element in column j has the largest magnitude; the first on ties.
int pivotRow(const AugmentedRows& a, int j) {
    int best = j;
    for (int r = j + 1; r < 4; ++r) {
        if (std::fabs(a[r][j]) > std::fabs(a[best][j])) {
            best = r;
        }
    }
    return best;
}

// Forward elimination; false at the first pivot below the bound, the work then abandoned.
bool eliminateBelow(AugmentedRows& a) {
    for (int j = 0; j < 4; ++j) {
        const int pivot = pivotRow(a, j);
        if (pivot != j) {
            std::swap(a[pivot], a[j]);
        }
        if (std::fabs(a[j][j]) < kSmallestPivot) {
            return false;
        }
        for (int r = j + 1; r < 4; ++r) {
            const double factor = a[r][j] / a[j][j];
            for (int c = j; c < 8; ++c) {
                a[r][c] -= factor * a[j][c];
            }
        }
    }
    return true;
}

// Back substitution from the last row up. Column k of each upper row is cleared last, so every
// column of that row sees its factor as it stood before the step.
void substituteBack(AugmentedRows& a) {
    for (int k = 3; k >= 0; --k) {
        const double pivot = a[k][k];
        for (int l = 0; l < k; ++l) {
            for (int c = 7; c >= k; --c) {
                a[l][c] -= (a[k][c] * a[l][k]) / pivot;
            }
        }
        a[k][k] /= pivot;
        for (int c = 4; c < 8; ++c) {
            a[k][c] /= pivot;
        }
    }
}

}  // namespace

Matrix4& Matrix4::invert(Matrix4& result, const Matrix4& source) {
    AugmentedRows a;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = source.m[r][c];
            a[r][4 + c] = r == c ? 1.0 : 0.0;
        }
    }
    if (!eliminateBelow(a)) {
        return result;
    }
    substituteBack(a);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[r][c] = a[r][4 + c];
        }
    }
    return result;
}

void Matrix4::print() const {
    fprintf(stderr, "\n");
    for (const auto& row : m) {
        fprintf(stderr, "%.4lf %.4lf %.4lf %.4lf \n", row[0], row[1], row[2], row[3]);
    }
    fprintf(stderr, "\n");
}
