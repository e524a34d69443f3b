// The order in which a part's lines are cut: by pen, then, within each run of one pen, always the
// line that starts nearest the end of the line before.
#pragma once

#include "converter/cnv_prefs.h"
#include "converter/vcnv_polyline.h"
#include "persistence/col_list.h"

// Sorts by pen (sort_tools: ascending, else inv_sort_tools: descending) with the list's stable
// sort; then, with optimize_part_lines, orders every run of consecutive lines of one pen by
// cnvOrderByNearest, the runs staying in their order.
void cnvSortPartLines(col_list<VCnvPolyline>& lines, const CnvSettings& settings);
// The same with the run's settings (g_cnv_prefs; the defaults before they are loaded).
void cnvSortPartLines(col_list<VCnvPolyline>& lines);

// Reorders the list by nearest next start, from the origin: each time, the line whose first point
// lies nearest the reference point (the plane distance), which then becomes that line's last point.
// The list's first line wins ties it takes part in; otherwise the first of the nearest met walking
// from the cursor. Taking the line under the cursor moves the cursor back one line. Lines are never
// reversed. Afterwards the cursor is on the first line.
void cnvOrderByNearest(col_list<VCnvPolyline>& lines);

// Pen comparators for col_list::sort: positive when a belongs after b.
int cnvComparePenAscending(const VCnvPolyline* a, const VCnvPolyline* b);
int cnvComparePenDescending(const VCnvPolyline* a, const VCnvPolyline* b);
