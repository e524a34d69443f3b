// The parallel of a point sequence at a signed distance: every segment moves sideways, and at each
// vertex the moved segments are joined again by the point where they meet, by a mitre point, or by
// an arc of 6-degree steps round the vertex. Decided in the plane; z is carried.
#pragma once

#include "converter/geometry/cnv_point_array.h"
#include "persistence/point3d.h"

// Fills result (what it held is dropped) with the parallel of the n points at distance d: to the left
// of the direction of travel for d > 0 (x to the right, y up), to the right for d < 0. Closing
// repeats of the first point are dropped and make the sequence closed; a closed result ends with its
// first point again. f lengthens the segments by |d| f at both ends for the meeting test. Corners
// whose offset vectors lie more than about 100 degrees apart (the limit depends on d) get an arc,
// turning clockwise for d >= 0 and counter-clockwise for d < 0; others a mitre. Segments shorter than
// 1e-6 in the plane are passed over, their neighbours joined directly. Fewer than two distinct points
// give the first point; n below 1 gives nothing. The result's block may be longer than its count.
CnvPointArray& cnvOffsetPoints(CnvPointArray& result, double d, int n, const point3d* points, bool closed,
                               double f);
