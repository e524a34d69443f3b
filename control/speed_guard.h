// The last trim of an output tick's speed, shared by the straight move and the spline path: the speed
// rises by at most `rise` a tick, and stays below the fastest speed from which the path can still
// brake to rest, tick by tick, within the distance left. The planned speed stays the ceiling. Units:
// mm, mm/s, seconds.
#pragma once

#include <algorithm>
#include <cmath>

// Share of an axis's one-tick speed change the guards plan with, so rounding never crosses the limit.
constexpr double kGuardShare = 0.9;

struct SpeedGuard {
    double rise = 0;  // the path speed's largest change per tick, up and down
    double fall = 0;
    double tick = 0;  // s

    // The planned speed trimmed: at most previous + rise, and no faster than braking() allows. A
    // planned speed that would stall the walk (none, or no number) gives half the smaller change,
    // within both trims, so the walk always moves on; a slow one is kept, and the walk moves on at it
    // since neither trim asks for less than a change.
    double guard(double planned, double previous, double remaining) const {
        if (!(planned > 0)) {
            return std::min(rise, fall) / 2;
        }
        return std::min({planned, previous + rise, braking(remaining / tick)});
    }

    // The fastest speed of this tick from which ticks that fall by at most `fall` each still cover
    // exactly `left` (the distance left in mm/s x ticks, this tick's included), the last of them at
    // most `fall` so that it stops within one change too. Its least distance from v > fall is
    // v + (v - fall) + ... down to the last step in (0, fall]: m ticks cover up to fall m (m + 1) / 2,
    // so the fastest speed over m ticks is left / m + fall (m - 1) / 2 for the least such m. Walking
    // at that speed brakes by exactly `fall` a tick and meets it from any slower speed within one
    // change, and the last tick is what is left.
    double braking(double left) const {
        if (left >= HUGE_VAL) {
            return HUGE_VAL;
        }
        if (!(fall > 0)) {
            return 0;
        }
        // The walks sum the distance walked in other terms than the distance left, so a tick that
        // would land within a rounding error of the change lands with a margin instead of leaving a
        // sliver tick. Nothing left (or no number) lands too.
        if (!(left > fall * (1 + kLandingSlack))) {
            return std::max(fall, left) * (1 + kLandingSlack);
        }
        const double q = left / fall;
        double m = std::ceil((std::sqrt(1 + 8 * q) - 1) / 2);  // exact but for rounding
        if (m * (m + 1) / 2 < q) {
            ++m;
        } else if ((m - 1) * m / 2 >= q) {
            --m;
        }
        return left / m + fall * (m - 1) / 2;
    }

  private:
    static constexpr double kLandingSlack = 1e-6;
};
