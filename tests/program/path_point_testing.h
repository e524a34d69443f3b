// A path point from its axes, the rest at the record's defaults.
#pragma once

#include "geometry/path_point.h"

inline PathPoint point(double x, double y, double z, double a = 0, double b = 0, double c = 0) {
    PathPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.a = a;
    p.b = b;
    p.c = c;
    return p;
}
