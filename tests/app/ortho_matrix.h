// The matrix GL makes of an orthographic volume, for tests that read a view's projection back.
#pragma once

#include <array>

namespace testsupport {

// glOrtho's matrix of the volume, column by column.
inline std::array<double, 16> orthoMatrixOf(double l, double r, double b, double t, double n, double f) {
    return {2 / (r - l),
            0,
            0,
            0,
            0,
            2 / (t - b),
            0,
            0,
            0,
            0,
            -2 / (f - n),
            0,
            -(r + l) / (r - l),
            -(t + b) / (t - b),
            -(f + n) / (f - n),
            1};
}

}  // namespace testsupport
