// The units the coordinate displays show: lengths in the preferences' display unit (length_units
// millimetres each: 1 for mm, 25.4 for inches), angles in degrees; the machine keeps millimetres and
// radians. The tool point is where a chain puts the tool tip for the head's position.
#pragma once

#include "geometry/angles.h"
#include "geometry/path_point.h"
#include "program/action_context.h"

inline double displayLength(double mm, double lengthUnits) {
    return mm / lengthUnits;
}

inline double displayDegrees(double radians) {
    return radians * kDegreesPerRadian;
}

// The head's position moved in X, Y, Z to the tool tip the chain gives for a tool of that length (mm).
inline PathPoint atToolPoint(PathPoint head, const DhChain& chain, double toolLength) {
    const point3d offset = toolPointAt(chain, head, toolLength);
    head.x += offset.x;
    head.y += offset.y;
    head.z += offset.z;
    return head;
}
