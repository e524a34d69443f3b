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

    // The planned speed trimmed: at most previous + rise, and no faster than what still stops within
    // remaining when it falls by brake = fall / 2 a tick (v (v + brake) / (2 brake) ticks of distance).
    // Braking at half the change leaves the last ticks room: the one that lands on the target neither
    // drops by more than fall from the tick before nor leaves more than fall to rest. At least half the
    // smaller change, so the walk always moves on.
    double guard(double planned, double previous, double remaining) const {
        const double brake = fall / 2;
        const double stopping =
            (std::sqrt(brake * brake + 8 * brake * std::max(0.0, remaining) / tick) - brake) / 2;
        const double speed = std::min({planned, previous + rise, stopping});
        return std::max(speed, std::min(rise, fall) / 2);
    }
};
