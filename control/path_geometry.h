// The planners' shared path geometry: the working buffers the controller keeps for it, and the
// operations that need no controller. The controller's own operations (preparePath, trimPathEnds,
// buildOrientedPath and the others) are declared with the controller and live in
// path_geometry.cpp and path_orientation.cpp. Units: mm and radians.
//
// None of this is reentrant: one controller plans one motion at a time, and each call overwrites
// the buffers the last one left.
#pragma once

#include "control/path_splines.h"
#include "geometry/point_list.h"
#include "persistence/point3d.h"

struct PathGeometryBuffers {
    static constexpr int kPreparedRoom = 1024;
    static constexpr int kTailPoints = 100;

    PointList prepared{kPreparedRoom};  // preparePath's result
    SplineBuffers hermite;
    SplineBuffers natural;
    PointList tail{kTailPoints + 1};  // pathTail's result
    point3d lastDirection;            // offsetAlongTangent's last unit direction
    double lastHeading = 0;           // heading's last answer
};

// The XY angle of v; a direction without XY length (a vertical move) keeps the last one.
double heading(const point3d& v, double& lastHeading);

// The signed XY area that gives a path's turning sense (positive counter-clockwise). An open path
// of more than 3 points that crosses itself answers for its first loop, the points between its
// first two crossing segments; any other path answers for its whole polygon.
double pathWindingArea(int n, const point3d* points);
