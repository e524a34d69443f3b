// The two runs of a cut line, after movePath has cleaned its points, moved to its start and switched
// the tool as its start asks (path_execution.cpp): the spline interpolator's run in sections split
// at sharp corners, and the vector-blending run of the whole line as six-axis records
// (path_sections.cpp).
#pragma once

#include "control/controller.h"

#include <vector>

// The line in sections for the 3-D path planner, with the corner dwells; the tool goes off at the
// end. closed: the line ends where it began; slowFirst: the first section runs at the tool's down
// speed. points are offset and lowered in place.
void runPathSections3D(QorControl& c, std::vector<point3d>& points, bool closed, double speed,
                       bool slowFirst);

// The line as one working move of the 6-D path planner; limit: the speed of the move to its start.
void runOrientedPath6D(QorControl& c, const std::vector<point3d>& points, double speed, double limit);

// Shared with the point moves (point_moves.cpp): where the axes stand less the soft-PLC's correction
// applied so far, with the feed, spindle value and block number getPosition gives; and the distance
// between two records over all six axes.
PathPoint positionLessCorrection(QorControl& c);
double sixAxisDistance(const PathPoint& a, const PathPoint& b);
