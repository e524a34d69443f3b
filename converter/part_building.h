// Part building: the cleaned loose lines become parts, each a closed outline of area 100 or more with
// every line that lies at least partly inside it; lines no part holds become orphan lines.
#pragma once

#include "converter/cnv_globals.h"

// Consumes g_loose_polylines (every line needs its shrunk copy) into g_cnv_parts and g_orphan_lines.
// Each part ends with its lines in cutting order and its outline last, the only line marked `out`,
// its box set and its start point chosen; the parts are sorted by outline id, or with sort_parts by
// right edge. Says "Part w/ area %.1lf" for each part and "Linha orfã, com %d pts" for each orphan.
// Answers the last part's box_max minus the first part's box_min (not the union: it can be
// negative), or (0, 0, 0) without parts.
point3d cnvBuildParts();

// Comparators for col_list::sort: positive when a belongs after b.
// Closed lines first, larger area first; an open a always belongs after b. Reads the absolute areas
// that VCnvPolyline::area last stored.
int cnvCompareByArea(const VCnvPolyline* a, const VCnvPolyline* b);
// By the outline's id.
int cnvComparePartId(const CnvPart* a, const CnvPart* b);
// By the right edge of the box, in whole units: edges less than 1 apart compare equal.
int cnvComparePartRight(const CnvPart* a, const CnvPart* b);

// Part building's sorts: col_list::sort with the comparator named above, in the same order, in time
// n log n (insertion_order.h). The cursor ends on the first element.
void cnvSortByArea(col_list<VCnvPolyline>& lines);
void cnvSortPartsById(col_list<CnvPart>& parts);
void cnvSortPartsByRight(col_list<CnvPart>& parts);

// The part's outline holds a point of line.
bool cnvPartContainsLine(const CnvPart& part, const VCnvPolyline* line);
// line holds a point of every line of the part, walking from the part's cursor.
bool cnvLineEnclosesPart(CnvPart& part, const VCnvPolyline* line);

// Deletes every part, every line of the parts and of g_orphan_lines and their shrunk copies, and
// empties both lists.
void cnvFreeParts();
