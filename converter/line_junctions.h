// Junctions: places where more than two stroke ends meet within the joining tolerance, as at the
// corners of touching parts drawn as loose strokes (each part's sides drawn on their own, so a side
// that two parts share is drawn twice). Joining the first end that fits there can carry an outline
// on into its neighbour; instead each end is promised to the end that keeps the outline: around the
// junction the ends pair with their angular neighbours, never with an end that runs the same way
// (the other copy of a shared side), so every line turns by the smallest angle towards its own part
// and the rings that joining makes are the faces of the drawing.
//
// The two copies of a shared side are told apart the same way at both of their junctions: the one
// read first bounds the face on the right of its own direction, the other the face on its left.
// A stroke with both ends at a junction is a ring that closes there: its ends are promised to each
// other. Junctions that do not read clearly (an odd number of ends, three copies of one side, pairs
// that could go either way, copies that do not end at the same junctions, ends farther apart than
// the tolerance, a short stroke with both ends there) promise nothing more, and their ends join
// first-fit as before.
#pragma once

#include <vector>

#include "converter/vcnv_polyline.h"

struct CnvJunctionReading {
    // The lines (by place, some maybe more than once) with an end at a junction where strokes tangle:
    // one that does not read clearly for another reason than a short stroke with both ends there.
    std::vector<int> tangled;
    // By end key: the key of the next end in the circle of the ends that lie within reach of one
    // another, directly or through others (its own key for an end alone); -1 for an end that joins
    // nothing.
    std::vector<int> nextMeeting;
};

// Gives every end of every line its key (end_key, 2 * place + 0 for the first end, + 1 for the last)
// and, at the junctions that read clearly, the key of the end it must join (end_mate); all other ends
// get -1. Distances in the plane.
CnvJunctionReading cnvReadJunctions(const std::vector<VCnvPolyline*>& lines, double tolerance);

// Whether a line still has to be read: it came after the last reading.
inline bool cnvJunctionsUnread(const VCnvPolyline& line) {
    return line.end_key[0] < 0;
}
