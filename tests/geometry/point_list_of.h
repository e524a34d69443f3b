// A point list holding given points, for the tests of the functions that take one.
#pragma once

#include "geometry/point_list.h"

#include <vector>

inline PointList listOf(const std::vector<point3d>& points) {
    PointList list(int(points.size()));
    list.points = points;
    return list;
}
