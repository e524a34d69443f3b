// The fastest a spline path may pass one of its points so that its bend there takes no more than a
// share of each axis's acceleration (under the look-ahead's cap), leaving the rest for speeding up
// and braking. The curvature speeds start from it, and the 3-D planner holds its smoothed speeds to
// it. Units: mm, mm/s, mm/s^2.
#pragma once

#include "control/controller.h"

// Point i (0 < i < n - 1) of the points the cubics (X, Y, Z) run through.
double pathBendSpeed(const QorControl& c, const point3d* points, const SplineCubic* const cubics[3], int i,
                     double cap);
