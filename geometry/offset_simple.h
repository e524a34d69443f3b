// A quick offset of a path by a distance d (left of the direction of travel for d > 0): every
// segment shifted sideways, neighbouring shifted segments joined at the intersection of their lines
// (a mitre), both shifted ends kept where the path turns back by more than about 152 degrees
// (cosine at or below -0.8830222216), outside corners optionally rounded by arcs in 0.1-radian
// steps, and at last every point nearer than 0.995 |d| to the path pushed back out to |d|.
// A closed path is taken round through its closing segment and the result repeats its first point.
#pragma once

#include "geometry/point_list.h"

PointList offsetPolylineSimple(int n, const point3d* points, double d, bool closed, bool arcs);
