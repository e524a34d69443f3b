// The mitred parallel of a point sequence, for the nesting model's polyline offsets, and the
// growing point array it is built in. Decided in the plane; z is carried.
#pragma once

#include "persistence/point3d.h"

// Appends point to array (C allocator), which grows 32 zeroed points at a time: a null array starts
// with count 0 and room for 32, and a count at a multiple of 32 takes a block 32 points longer.
void cnvGrowAppendPoint(point3d*& array, int& count, const point3d& point);

// A new array (C allocator; the caller frees it) of the points moved distance to the right of the
// direction of travel (left for a negative distance), count set to its length; the input stays.
// Trailing repeats of the first point are dropped and make the sequence closed. Corners are mitred
// (d / cos of half the turn from the vertex, but only d at turns of about 152 degrees or more);
// with squareCorners, an outside corner turning more than about 127 degrees gets two points, each
// offset line carried d past it. An open sequence gives one point per vertex, a closed one one per
// vertex without a closing repeat, plus one per squared corner. One point: a copy; none: null.
point3d* cnvMitreOffset(double distance, int& count, const point3d* points, bool closed, bool squareCorners);
