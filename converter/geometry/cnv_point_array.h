// CnvPointArray: the converter's point run, a count and a block of points of the C allocator, with
// the kind of entity or operation that made it and the drawing's colour.
//
// While an operation fills a run with storePoint, count holds the size of the block; the operation
// sets count to the number of points stored when it is done, so the block may be longer than count.
#pragma once

#include "persistence/point3d.h"

struct CnvPointArray {
    int count = 0;
    point3d* points = nullptr;  // owned; null when there are none
    int kind = 0;
    int color = 0;

    CnvPointArray() = default;
    // count points at the origin.
    explicit CnvPointArray(int count);
    // A copy of count points of source.
    CnvPointArray(int count, const point3d* source);
    ~CnvPointArray();
    CnvPointArray(const CnvPointArray&) = delete;
    CnvPointArray& operator=(const CnvPointArray&) = delete;

    // count points at the origin in place of what the run held.
    void reset(int count);
    // Stores point at index, first doubling the block (new slots at the origin, the first index
    // points kept) when index has come within 3 of its end; count follows the block's size.
    void storePoint(point3d point, int index);
    // Gives the block to the caller, who frees it; the run is left empty.
    point3d* release();
    // Takes lead-in and lead-out points, marked by a z of exactly 0.1, off the ends: a lead-out that
    // crosses the lead-in stops at the crossing. A run marked everywhere, or everywhere but at one
    // point, keeps its points.
    void trimMarkedEnds();
};
