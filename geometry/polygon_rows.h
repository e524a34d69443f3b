// Rows of a closed point array on the integer grid: for each integer y, the integer x range
// between the leftmost and the rightmost crossing of its edges (closing edge included). An edge
// crosses row y when y lies above one end and not above the other, the rule pointInPolygon uses.
#pragma once

#include "persistence/point3d.h"

#include <vector>

struct RowSpan {
    int y;
    int xMin;  // floor of the leftmost crossing
    int xMax;  // ceiling of the rightmost crossing
};

// false, span unchanged, when no edge crosses the row.
bool polygonRowSpan(int n, const point3d* points, int y, RowSpan& span);

// The spans of every row the array crosses, lowest row first; none below 3 points.
std::vector<RowSpan> polygonRowSpans(int n, const point3d* points);
