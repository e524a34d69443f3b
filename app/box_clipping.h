// Where a segment crosses the X-Y rectangle of a box, for drawing code that cuts lines at the visible
// area. Only X and Y take part; the crossings take their Z from the segment's ends.
#pragma once

#include "app/view_box.h"
#include "persistence/point3d.h"

// The first crossing, with a's Z, trying the edges x = min X, x = max X, y = min Y, y = max Y in turn;
// false when the segment crosses none.
bool firstBoxCrossing(const ViewBox& box, const point3d& a, const point3d& b, point3d& out);

// The first crossing in out1 (a's Z) and the second in out2 (b's Z); true only when there are two.
// A crossing on a corner counts once, though it lies on two edges.
bool clipSegmentToBox(const ViewBox& box, const point3d& a, const point3d& b, point3d& out1, point3d& out2);
