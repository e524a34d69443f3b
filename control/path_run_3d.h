// The working data of one spline path of the 3-D planner: its arguments, the end lengths and flags
// that the tool decides, the spline of the prepared path and its planned speeds.
#pragma once

#include "control/controller.h"

struct PathRun3D {
    // The given path and the call's arguments.
    int n = 0;
    const point3d* points = nullptr;
    double v = 0;  // mm/s
    bool work = false;
    bool tool = false;
    bool override = false;  // the operator's speed override applies

    // What is cut off the start (d) and the end (c) of the path; a negative d lengthens the start.
    double d = 0;
    double c = 0;
    bool moveC = false;         // C follows the path with each sample
    bool orient = false;        // the tool is turned to the path's direction
    bool reverse = false;       // the path runs backward
    bool closedSmooth = false;  // a closed path without an edge at its closing point

    double keptLength = 0;  // pathLengthDone before the positioning moves
    SplineFit fit;
    const double* speeds = nullptr;   // one per prepared point
    const double* squares = nullptr;  // their squares, the spline's speed channel
    point3d lastTangent;              // the direction of the last sample, for the exit

    const point3d& first() const { return points[0]; }
    const point3d& last() const { return points[n - 1]; }
};
