// A lower bound of a path's time that owes nothing to the planners: every piece at its feed and the
// axes' speeds, arcs at sqrt(r a) (a bend of radius r asks r / v^2 of an axis at speed v), corners
// taken at full speed, and ramps from rest at the start and to rest at the end at the axes' own
// acceleration and deceleration along each piece. Units: mm, mm/s, mm/s^2, s.
#pragma once

#include "control/controller.h"

#include <vector>

namespace shapes {

// The seconds the path of points at a feed takes at the least; curve: its vertices lie on arcs
// (their radius taken from each three points in a row), not corners.
double leastSeconds(const QorControl& c, const std::vector<point3d>& points, double feed, bool curve);

}  // namespace shapes
