// Notches where strokes met: a stroke that ran past its corner, or a ring that closed a step back
// along its own side, leaves the joined ring stepping past the corner and back. The notch is too
// short to be a spur, but its sharp turns are rounded by the 0.5 inward working copy into bulges
// that reach 0.5 beyond the ring, into a neighbour sharing that side, which then takes the ring for
// one of its own lines; and it would be cut.
#pragma once

#include "converter/vcnv_polyline.h"

// Mends every vertex of a closed ring (first point repeated at the end) at which it turns back by
// more than a right angle on a step no longer than reach: the two ends of the short step become the
// corner where the lines through their longer neighbours meet, when that lies within reach of both;
// when those lines run on as one straight side, both ends go; otherwise the vertex goes. Mended
// vertices are weighed again with their new neighbours. When the start goes the ring starts at the
// vertex before it. Rings of no area, and rings that would keep fewer than three corners, stay as
// they are.
void cnvMendRingNotches(VCnvPolyline& ring, double reach);
