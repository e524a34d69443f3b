// BoxedPointList: a point run that keeps its bounding box once asked for it, and the search that
// takes out of a line the long stretches along which it runs on top of other lines, so that a
// border two parts share is cut only once.
#pragma once

#include "converter/geometry/cnv_point_array.h"
#include "persistence/col_list.h"

struct BoxedPointList : CnvPointArray {
    // Both corners at the origin mean the box has not been computed yet.
    point3d box_min{0, 0, 0};
    point3d box_max{0, 0, 0};

    // count points at the origin, or a copy of the first count points of source.
    explicit BoxedPointList(int count, const point3d* source = nullptr);

    // The box over x and y; both corners keep the first point's z. Computed once and kept.
    void bounds(point3d& minimum, point3d& maximum);

    // Walks this line in steps of tol/3 and takes out every stretch of at least minLength along
    // which it stays within tol (plane distance, tol included) of a segment of one of the
    // references whose boxes come within 2 tol of its own. pieces receives what remains, as new
    // records the caller owns, in the line's order; pieces that meet end to start are joined again.
    // True when something was taken out and something remains. On false pieces may still hold
    // records (the whole line, or the line cut at short stretches) for the caller to discard.
    // tol must be above 0: the walk takes length / tol samples per segment.
    bool removeSharedStretches(col_list<BoxedPointList>& references, col_list<BoxedPointList>& pieces,
                               double tol, double minLength);
};

// Destroys every record of the list and empties it.
void cnvFreeBoxedPointLists(col_list<BoxedPointList>& list);
