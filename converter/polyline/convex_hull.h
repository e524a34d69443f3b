// The convex hull of points in the plane as a closed VPolyline, by the monotone chain: the points
// sorted by x then y, a lower and an upper hull built on a stack. Hull vertices keep their z.
#pragma once

#include <memory>

#include "converter/polyline/vpolyline.h"
#include "persistence/col_list.h"

// The sort order: by x, then by y, coordinates within 1e-6 counting as equal (so not a strict weak
// order: the sort must not rely on transitivity). -1, 0 or 1.
int cnvComparePointsXY(const point3d* a, const point3d* b);

// The hull of count points (count >= 1), counter-clockwise from the first point of the sort order and
// ending with it again, closed flag set; points on an edge are left out. Takes over the array (C
// allocator), sorts it and frees it.
std::unique_ptr<VPolyline> cnvConvexHull(point3d* points, int count);

// The hull of every point of every line of the list, walked once round from its cursor; none when
// the lines hold no points. The lines are not changed.
std::unique_ptr<VPolyline> cnvListConvexHull(col_list<VPolyline>& lines);

// The hull of one line's points; none when it has no points.
std::unique_ptr<VPolyline> cnvPolylineConvexHull(const VPolyline& line);
