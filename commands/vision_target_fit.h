// The fits of a job to its registration targets as the camera found them: for one target a shift,
// for two a shift and a turn, for three a shift, a turn and a scale in X and in Y. Pure functions of
// the targets' nominal centres N (job coordinates) and located offsets L (where the camera found each
// target, relative to the nominal centre); the measured position is M = N + L. Only X and Y take part.
// Units: mm, angles in radians inside and degrees in the log lines.
#pragma once

#include "geometry/matrix4.h"
#include "persistence/point3d.h"

#include <string>

// What a fit found: a matrix to apply to the job's polylines (row vectors), or the reason there is
// none.
struct VisionFit {
    bool fitted = false;
    Matrix4 matrix = Matrix4::identity();
    const char* refusal = nullptr;  // the operator's message when not fitted
    bool translateRefusal = true;   // false: the message is shown as it is
    std::string logLine;            // for the program log when fitted, with its newline
};

void swapPoints(point3d& a, point3d& b);

// Puts three targets in order, exchanging nominal centres and offsets together: target 0 becomes the
// corner opposite the longest side, target 1 the far end of the longer side that meets at target 0.
void orderThreeTargets(point3d nominal[3], point3d offset[3]);

VisionFit fitOneTarget(const point3d& offset);
// recentring: some target of this pass lay far from the image centre, so its distance is not judged.
VisionFit fitTwoTargets(const point3d nominal[2], const point3d offset[2], bool recentring);
// Orders the targets first (orderThreeTargets).
VisionFit fitThreeTargets(point3d nominal[3], point3d offset[3]);
