// The bound that keeps every correction of the calibration tables a finite number.
#pragma once

#include <cmath>

// The largest magnitude of a position, range, height or correction that a calibration table may hold
// or give, in its units (mm; radians for C), and the farthest, in cell widths, that the table-top grid
// extends its border cells. Real tables span a few metres, so no sound table comes near it; and at
// 1e100 a product of three such numbers (the grid's bilinear term) or a sum of a few (a blend, the
// steps of AxisCalibration::uncorrect) stays far below the largest double, 1.8e308, so no correction
// of a table within it can overflow.
constexpr double kCalibrationLimit = 1e100;

// False for NaN and the infinities too.
inline bool withinCalibrationLimit(double value) {
    return std::fabs(value) <= kCalibrationLimit;
}
