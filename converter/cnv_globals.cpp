/*
 * Defines the lists and the counter that other code can share, and measures the x and y box around
 * the lines of a list of parts.
 */
#include "converter/cnv_globals.h"

#include <algorithm>
#include <cfloat>

VPrefs* g_cnv_prefs = nullptr;
col_list<VCnvPolyline> g_loose_polylines;
col_list<CnvPart> g_cnv_parts;
col_list<VCnvPolyline> g_orphan_lines;
int g_polyline_counter = 0;

void cnvPartsExtents(double extents[6], col_list<CnvPart>& parts) {
    // Without a line the box stays inside out, minimum above maximum; slots 2 and 5 keep the
    // caller's values.
    extents[0] = extents[1] = FLT_MAX;
    extents[3] = extents[4] = -FLT_MAX;
    cnvForEach(parts, [&](CnvPart& part) {
        cnvForEach(part.lines, [&](VCnvPolyline& line) {
            point3d low;
            point3d high;
            line.extents(low, high);
            // Lines spanning x 2 to 5 and 4 to 9 give 2 here and 9 in slot 3.
            extents[0] = std::min(extents[0], low.x);
            extents[1] = std::min(extents[1], low.y);
            extents[3] = std::max(extents[3], high.x);
            extents[4] = std::max(extents[4], high.y);
        });
    });
}
