// Page splitting: the drawing cut into vertical strips of one width laid side by side from x = 0, each
// as high as the drawing, and rectangle clipping of point runs. Borders count as inside; a point
// where a run crosses a border gets z 0.
#pragma once

#include "converter/cnv_globals.h"
#include "converter/geometry/cnv_point_array.h"

// Pages beyond this many, which no table holds, are left out with a warning: a plot with a point far
// out would otherwise be split into a practically endless row of pages.
constexpr long kCnvMaxPages = 100000;

// Replaces the lines by their pieces, page by page from the left; each piece is a new line with
// the pen of its line and every other attribute at its default. Page k spans k * size to
// k * size + size - 0.1. The lines that were cut leave the list but are not freed. A size below 0.1
// leaves no page any room: the list is emptied at once. Pages that no line's x range reaches are
// passed over and do not count toward maxPages.
void cnvSplitPages(double pageSize, col_list<VCnvPolyline>& lines, long maxPages = kCnvMaxPages);

// Appends to runs, which the caller passes empty and then owns, the runs of the points that lie in
// the rectangle. A closed sequence is clipped once round, its first point repeated at the end; its
// first and last runs are not joined.
void cnvClipToRect(const point3d& minimum, const point3d& maximum, const point3d* points, int count,
                   bool closed, col_list<CnvPointArray>& runs);

// One side of the rectangle: appends to output the runs of every input run (from the input's
// cursor) that lie on the kept side of the limit line, as new runs; the input is not changed.
void cnvClipLeft(double limit, const col_list<CnvPointArray>& input,
                 col_list<CnvPointArray>& output);  // x >= limit
void cnvClipRight(double limit, const col_list<CnvPointArray>& input,
                  col_list<CnvPointArray>& output);  // x <= limit
void cnvClipBottom(double limit, const col_list<CnvPointArray>& input,
                   col_list<CnvPointArray>& output);  // y >= limit
void cnvClipTop(double limit, const col_list<CnvPointArray>& input,
                col_list<CnvPointArray>& output);  // y <= limit

// Frees every run of the list and empties it.
void cnvFreeRuns(col_list<CnvPointArray>& runs);
