// Rows of a closed point array on the integer grid: for each integer y, the integer x range
// between the leftmost and the rightmost crossing of its edges (closing edge included). An edge
// crosses row y when y lies above one end and not above the other, the rule pointInPolygon uses.
// Coordinates beyond what an int holds are clamped to it.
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

// The rows 0 to highest of a point array, its closing edge included: left[y] and right[y] get the
// smallest and largest x, truncated toward zero, at which an edge crosses row y (an edge whose ends
// differ in y by less than 1e-6 gives both its ends); rows no edge crosses, and rows below lowest,
// get 0 and 0. lowest starts at the first point's y and drops to y + 1 for each point below it,
// highest is the largest y, both truncated toward zero. Fewer than 2 points: both rows 0 and no
// arrays; a negative highest leaves the arrays empty.
void polygonRowSpans(int n, const point3d* points, int& lowest, int& highest, std::vector<int>& left,
                     std::vector<int>& right);
