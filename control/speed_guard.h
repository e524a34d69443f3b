// The last trim of an output tick's speed, shared by the straight move and the spline path: the speed
// rises by at most `rise` a tick, and stays below the speed from which the path can still brake to
// rest, tick by tick, within the distance left. The planned speed stays the ceiling. Units: mm, mm/s,
// seconds.
#pragma once

#include <algorithm>
#include <cmath>

struct SpeedGuard {
    double rise = 0;  // the path speed's largest change per tick, up and down
    double fall = 0;
    double tick = 0;  // s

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
