// The teach keys that take their meaning from the taught points (commands/teach_in.h): the corner of
// an L-shaped workpiece, the rotation about the work origin, the angle of a vector. Each answers
// whether the jog keys' common handling still runs. GTK thread only, inside jog mode.
#pragma once

#include "commands/teach_in.h"
#include "geometry/path_point.h"

// Closer than this (mm, in X and Y) P takes no point, G does not move and R turns nothing.
constexpr double kTeachPointSpacing = 10;

// The first taught point lies on one edge of the workpiece, the second and the head on the other: the
// workpiece turns to that other edge about the corner where the two meet (Control+L).
TeachKeyEnd teachLShapeCorner();
// The workpiece turns about the default work origin toward the head, or with one taught point along
// the vector from it to the head (Control+R).
TeachKeyEnd teachRotationAboutOrigin();
// The angle from the one taught point to the head, for the operator to paste (Shift+R).
TeachKeyEnd teachVectorAngle();

// Where the head stands (axes less the head offset): the controller's position.
PathPoint teachHeadPosition();
// The work origin system the teach keys use: default_coordsys when it names one of 1 to 6, else 1.
int teachOriginSystem();
