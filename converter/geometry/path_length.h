// The length of a point sequence between two of its vertices.
#pragma once

#include "persistence/point3d.h"

// Sum of the 3-D distances between consecutive points from vertex start to vertex end, in either
// order; a negative end means the last vertex. 0 below 2 points or when the two vertices are one.
// The caller keeps start >= 0 and end < n.
double cnvPathLength(int n, const point3d* points, int start, int end);
