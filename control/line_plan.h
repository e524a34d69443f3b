// The working data of one straight move: its points, their planned speeds, the C angles when C
// turns along, and the per-tick guard of its samples.
#pragma once

#include "control/controller.h"
#include "control/speed_guard.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct LinePlan : SpeedGuard {
    std::vector<point3d> points;
    std::vector<double> speeds;
    std::vector<double> angles;  // with orient only
    double length = 0;
    double direction[3] = {};  // |d| / length of X, Y, Z
    double cPerLength = 0;     // rad per mm of C, with orient
    bool orient = false;
    double accelerationCap = HUGE_VAL;  // mm/s^2 on X, Y and Z: the look-ahead's, where above 0

    // An axis's acceleration (rising) or deceleration, under the look-ahead's cap for X, Y and Z: the
    // walk keeps to what the plan's speeds were made reachable with.
    double limitOf(const QorControlAxis& axis, bool rising) const {
        const double own = rising ? axis.maxAcceleration : axis.maxDeceleration;
        return axis.isLinear() ? QorControl::underCap(own, accelerationCap) : own;
    }

    int count() const { return int(points.size()); }

    // The planned speed at fraction t of the piece ending at point j: its square linear in distance.
    double speedAt(int j, double t) const {
        const double a = speeds[size_t(j - 1)];
        const double b = speeds[size_t(j)];
        return std::sqrt(std::max(0.0, a * a + (b * b - a * a) * t));
    }
};
