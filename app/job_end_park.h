// Where the head goes when a job has finished: the park points and the home point, as pure functions
// of the preferences, so the arithmetic is seen without a machine. Every point is the machine
// position less the head offset, angles in radians, and is moved to at the fastest feed.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"

struct QorControlPrefs;

// The job's extents in X and Y (Z is not used).
struct JobBox {
    point3d minimum;
    point3d maximum;
};

// The dynamic park point beside the job just cut: each of X and Y is park_pos's offset from the
// box's near side (a negative offset from the minimum, a positive one from the maximum), or the
// current coordinate when the offset is 0, limited to the machine's limits; Z home_pos's; A and B
// the home angles, C park_c_pos; F, S and N those of current.
PathPoint dynamicParkPoint(const QorControlPrefs& prefs, const PathPoint& current, const JobBox& box);
// The fixed park point: park_pos with the home angles A and B and park_c_pos as C.
PathPoint fixedParkPoint(const QorControlPrefs& prefs);
// home_pos with the three home angles.
PathPoint homePoint(const QorControlPrefs& prefs);
