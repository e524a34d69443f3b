// The park move's route: the points the head visits on its way from where it stands to its park (or
// home) point, as a pure function, so the order of the axes can be seen without a machine. Lengths in
// mm, angles in radians.
#pragma once

#include "geometry/path_point.h"

#include <vector>

struct QorControlPrefs;

struct ParkMove {
    PathPoint point;
    bool stopChecked;  // a pending stop skips it; only the first lift goes without a look
};

// Where the park command goes: park_pos with park_c_pos as C when auto_park is set, else home_pos
// with the C home angle; A and B the home angles either way.
PathPoint parkTarget(const QorControlPrefs& prefs);

// From current: up to safeZ (when not there), B alone when homingSeq names "B", the three rotary
// axes, then X and Y in the order homingSeq names them, X and Y together at safeZ, and last the
// target itself, which brings Z down.
std::vector<ParkMove> parkRoute(const PathPoint& current, const PathPoint& target, double safeZ,
                                const char* homingSeq);
