/*
 * Sorts a part's lines by pen when asked, then splits the list into runs of one pen, reorders each
 * run greedily and strings the runs together again.
 */
#include "converter/part_line_order.h"

#include <cmath>

#include "converter/cnv_globals.h"
#include "converter/geometry/point_math.h"

namespace {

// An empty line has no start: it is taken only when nothing else is left, and moves nothing.
double startDistance(const VCnvPolyline& line, const point3d& reference) {
    return line.npts > 0 ? point_math::planeDistance(line.points[0], reference) : HUGE_VAL;
}

}  // namespace

int cnvComparePenAscending(const VCnvPolyline* a, const VCnvPolyline* b) {
    return a->pen() - b->pen();
}

int cnvComparePenDescending(const VCnvPolyline* a, const VCnvPolyline* b) {
    return b->pen() - a->pen();
}

// Greedy, with no look ahead: if lines run along x from 5 to 40, 8 to 9 and 38 to 60, the first is
// taken from the origin, then the third (2 away from 40, against 32), and the second last. Each
// pick scans all the remaining lines, so time grows with the square of the count.
void cnvOrderByNearest(col_list<VCnvPolyline>& lines) {
    col_list<VCnvPolyline> ordered;
    point3d reference{0, 0, 0};
    while (lines.count > 0) {
        col_list_node* candidate = lines.first;
        double nearest = startDistance(*lines.data_of(candidate), reference);
        col_list_node* node = lines.current;
        for (int i = 0; i < lines.count; ++i, node = node->next) {
            const double distance = startDistance(*lines.data_of(node), reference);
            if (distance < nearest) {
                nearest = distance;
                candidate = node;
            }
        }
        VCnvPolyline* taken = lines.remove_node(candidate);
        ordered.append(taken);
        if (taken->npts > 0) {
            reference = taken->points[taken->npts - 1];
        }
    }
    lines = ordered;
    lines.current = lines.first;
}

void cnvSortPartLines(col_list<VCnvPolyline>& lines, const CnvSettings& settings) {
    if (settings.sort_tools) {
        lines.sort(cnvComparePenAscending);
    } else if (settings.inv_sort_tools) {
        lines.sort(cnvComparePenDescending);
    }
    if (!settings.optimize_part_lines) {
        return;
    }
    lines.current = lines.first;
    col_list<VCnvPolyline> rest(lines);
    lines.clear();
    while (rest.count > 0) {
        col_list<VCnvPolyline> group;
        const int pen = rest.data_of(rest.first)->pen();
        // Only neighbours are grouped: unsorted pens 1, 1, 2, 1 make three runs, and the last line
        // does not join the first two.
        while (rest.count > 0 && rest.data_of(rest.first)->pen() == pen) {
            group.append(rest.remove_node(rest.first));
        }
        // Every run starts again from the origin, not from where the previous run ended.
        cnvOrderByNearest(group);
        lines.append_list(group);
    }
    lines.current = lines.first;
}

void cnvSortPartLines(col_list<VCnvPolyline>& lines) {
    cnvSortPartLines(lines, g_cnv_prefs ? static_cast<const CnvSettings&>(*g_cnv_prefs) : CnvSettings{});
}
