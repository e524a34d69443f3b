// The working data of one straight move: its points, their planned speeds, the C angles when C
// turns along, and the per-tick guard of its samples.
#pragma once

#include "control/controller.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct LinePlan {
    std::vector<point3d> points;
    std::vector<double> speeds;
    std::vector<double> angles;  // with orient only
    double length = 0;
    double direction[3] = {};  // |d| / length of X, Y, Z
    double cPerLength = 0;     // rad per mm of C, with orient
    bool orient = false;
    double rise = 0;  // the path speed's largest change per tick, up and down
    double fall = 0;
    double tick = 0;  // s

    int count() const { return int(points.size()); }

    // The planned speed at fraction t of the piece ending at point j: its square linear in distance.
    double speedAt(int j, double t) const {
        const double a = speeds[size_t(j - 1)];
        const double b = speeds[size_t(j)];
        return std::sqrt(std::max(0.0, a * a + (b * b - a * a) * t));
    }

    // The planned speed trimmed: at most previous + rise, and no faster than what still stops, tick by
    // tick with a change of fall, within remaining (v (v + fall) / (2 fall) ticks of distance); at
    // least half the smaller change, so the walk always moves on.
    double guard(double planned, double previous, double remaining) const {
        const double stopping =
            (std::sqrt(fall * fall + 8 * fall * std::max(0.0, remaining) / tick) - fall) / 2;
        const double speed = std::min({planned, previous + rise, stopping});
        return std::max(speed, std::min(rise, fall) / 2);
    }
};
