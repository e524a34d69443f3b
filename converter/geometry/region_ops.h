// Region operations of the converter's point-array geometry: joining two point runs at their
// nearest ends, cutting a polyline into the pieces that lie inside a region, and the largest
// axis-parallel rectangle inside a polygon.
//
// A rectangle is two points, its minimum corner then its maximum corner (x and y only). A region
// is a polygon together with a rectangle: a point lies in it when it lies in the rectangle
// (borders included) and inside the polygon (even-odd rule, closing edge implied).
#pragma once

#include "converter/geometry/cnv_point_array.h"
#include "persistence/col_list.h"
#include "persistence/point3d.h"

// Joins b onto a at the nearest pair of ends (3-D distance; first-first, last-first, first-last,
// last-last, the earlier of equals), when they lie within tolerance (+1e-6). Ends that coincide
// within 1e-6 are written once; otherwise both stay and a segment bridges them. a takes a new
// block; b is not changed. False, nothing changed, for runs of fewer than 2 points or ends too far.
bool cnvJoinAtNearestEnds(CnvPointArray& a, const CnvPointArray& b, double tolerance);

// Appends to pieces one new run (the caller owns and deletes it) per stay of the polyline inside
// the region. A piece starts and ends where the step across the border meets the polygon's
// outline (taken as an open polyline); where no meeting is found, as on a side of the rectangle
// the outline does not follow, the point past the border stands in for it.
void cnvClipToRegion(const CnvPointArray& polygon, const point3d* rect, const point3d* points, int n,
                     col_list<CnvPointArray>& pieces);

// Searches the largest rectangle inside the polygon, its corners on a grid of 10 running up from
// the box's minimum corner (x0, y0) and down from its maximum corner (x1, y1), over the outline
// cleaned of spikes and simplified. Such a rectangle goes into rect. False for no points or a box
// of one point; true also when no rectangle fits (rect then untouched).
// The search grows with the fourth power of the outline's size (in steps of 10): a 500 mm outline
// tries up to 50^4 corner sets, so keep it to small outlines.
bool cnvLargestInnerRect(const point3d* points, int n, point3d* rect);
