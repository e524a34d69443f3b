// Tangled strokes: where a stroke runs along a side that another stroke already draws, or on through
// a corner at which others end, stroke ends meet in groups that do not pair clearly (line_junctions.h),
// and joining end to end cannot tell which stroke goes on with which outline: it would carry an
// outline into its neighbour, or leave a part open. The strokes there are read as one drawing instead
// (stroke_arrangement.h): each face of it becomes one closed ring, so that every part the drawing
// shows is built, and what bounds no face stays an open line. Strokes elsewhere are left to joining.
#pragma once

#include <vector>

#include "converter/line_junctions.h"
#include "converter/vcnv_polyline.h"

// lines: the loose lines in reading order, as the reading of their junctions saw them. The tangled
// lines, and every open line with an end within reach of one of theirs, directly or through others,
// are deleted and replaced, at the place of the first of
// them, by a ring for each face they draw and an open line for each run of the rest; a ring takes
// the attributes of the first stroke of the pen that draws most of it, a run those of a stroke of it.
// The new lines' ends get keys past those of the reading and no mates; no end that stays was promised
// to an end that goes, as promised ends lie within reach of each other.
void cnvRedrawTangledStrokes(std::vector<VCnvPolyline*>& lines, const CnvJunctionReading& reading,
                             double reach);
