// The roll direction of roll-fed material: X with roll_x_direction, else Y. Pages, feeds and page
// borders are measured along it.
#pragma once

#include "config/qorcontrol_prefs.h"
#include "persistence/point3d.h"

inline bool rollAlongY(const QorControlPrefs& prefs) {
    return !prefs.roll_x_direction;
}

inline double& rollCoordinate(point3d& p, bool alongY) {
    return alongY ? p.y : p.x;
}

inline double rollCoordinate(const point3d& p, bool alongY) {
    return alongY ? p.y : p.x;
}

// A move by d along the roll direction.
inline point3d rollShift(double d, bool alongY) {
    return alongY ? point3d{0, d, 0} : point3d{d, 0, 0};
}

// The machine's length along the roll direction (limit_max less limit_min).
inline double rollTravel(const QorControlPrefs& prefs) {
    const bool alongY = rollAlongY(prefs);
    return rollCoordinate(prefs.limit_max, alongY) - rollCoordinate(prefs.limit_min, alongY);
}
