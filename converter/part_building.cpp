#include "converter/part_building.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/part_line_order.h"

namespace {

constexpr double kMinOutlineArea = 100;

// The run's settings; the defaults before they are loaded.
CnvSettings runSettings() {
    return g_cnv_prefs ? static_cast<const CnvSettings&>(*g_cnv_prefs) : CnvSettings{};
}

// Offers the elements to take one by one, from the cursor round the ring, each once; the cursor
// stays on the one taken, or comes back where it started when none is.
template <typename T, typename Take>
bool takeFromCursor(col_list<T>& list, Take take) {
    for (int i = 0; i < list.count; ++i, list.current = list.current->next) {
        if (take(*list.get_current())) {
            return true;
        }
    }
    return false;
}

// A part inside line becomes one of its lines; line is its outline from now on.
bool placeOutline(VCnvPolyline* line) {
    return takeFromCursor(g_cnv_parts, [line](CnvPart& part) {
        if (cnvPartContainsLine(part, line->shrunk)) {
            part.lines.append(line);
            return true;
        }
        if (cnvLineEnclosesPart(part, line->shrunk)) {
            part.lines.append(line);
            part.outline = line;
            return true;
        }
        return false;
    });
}

bool placeInnerLine(VCnvPolyline* line) {
    return takeFromCursor(g_cnv_parts, [line](CnvPart& part) {
        if (!cnvPartContainsLine(part, line->shrunk)) {
            return false;
        }
        part.lines.append(line);
        return true;
    });
}

// Closed lines of some area become outlines or parts of their own; the rest wait for the parts.
void buildOutlines(col_list<VCnvPolyline>& pending) {
    while (g_loose_polylines.count > 0) {
        VCnvPolyline* line = g_loose_polylines.remove_node(g_loose_polylines.first);
        if (!line->isClosed() || line->area() < kMinOutlineArea) {
            pending.append(line);
        } else if (!placeOutline(line)) {
            auto* part = new CnvPart;
            part->lines.append(line);
            part->outline = line;
            g_cnv_parts.append(part);
        }
    }
}

void placePendingLines(col_list<VCnvPolyline>& pending) {
    while (pending.count > 0) {
        VCnvPolyline* line = pending.remove_node(pending.first);
        if (!placeInnerLine(line)) {
            g_orphan_lines.append(line);
            fprintf(stderr, "Linha orfã, com %d pts\n", line->npts);
        }
    }
}

// The inner lines in cutting order with the outline last, the box, the outline's start and marks.
void finishPart(CnvPart& part) {
    VCnvPolyline* outline = part.outline;
    part.lines.remove(outline);
    cnvSortPartLines(part.lines);
    part.lines.append(outline);
    outline->extents(part.box_min, part.box_max);
    const CnvSettings settings = runSettings();
    if (settings.start_on_ur) {
        outline->startUpperRight();
    } else if (!settings.keep_entry_point) {
        outline->findCorner();
    }
    cnvForEach(part.lines, [](VCnvPolyline& line) { line.out = false; });
    outline->out = true;
    fprintf(stderr, "Part w/ area %.1lf\n", outline->area());
}

void freeLine(VCnvPolyline* line, std::unordered_set<VCnvPolyline*>& freed) {
    if (freed.insert(line).second) {
        delete line->shrunk;
        delete line;
    }
}

}  // namespace

int cnvCompareByArea(const VCnvPolyline* a, const VCnvPolyline* b) {
    if (!a->isClosed()) {
        return 1;
    }
    if (!b->isClosed()) {
        return -1;
    }
    const double areaA = a->VPolyline::area;
    const double areaB = b->VPolyline::area;
    if (std::fabs(areaA - areaB) < kCnvTolerance) {
        return 0;
    }
    return areaA > areaB ? -1 : 1;
}

int cnvComparePartId(const CnvPart* a, const CnvPart* b) {
    return a->outline->id - b->outline->id;
}

int cnvComparePartRight(const CnvPart* a, const CnvPart* b) {
    return int(a->box_max.x - b->box_max.x);
}

bool cnvPartContainsLine(const CnvPart& part, const VCnvPolyline* line) {
    return part.outline && part.outline->containsAnyPoint(line);
}

bool cnvLineEnclosesPart(CnvPart& part, const VCnvPolyline* line) {
    if (!line || part.lines.count == 0) {
        return false;
    }
    const col_list_node* node = part.lines.current;
    for (int i = 0; i < part.lines.count; ++i, node = node->next) {
        if (!line->containsAnyPoint(part.lines.data_of(node))) {
            return false;
        }
    }
    return true;
}

point3d cnvBuildParts() {
    cnvForEach(g_loose_polylines, [](VCnvPolyline& line) { line.area(); });
    g_loose_polylines.sort(cnvCompareByArea);
    col_list<VCnvPolyline> pending;
    buildOutlines(pending);
    placePendingLines(pending);
    g_cnv_parts.current = g_cnv_parts.first;
    cnvForEach(g_cnv_parts, finishPart);
    g_cnv_parts.current = g_cnv_parts.first;
    g_cnv_parts.sort(runSettings().sort_parts ? cnvComparePartRight : cnvComparePartId);
    if (g_cnv_parts.count == 0) {
        return point3d{0, 0, 0};
    }
    const CnvPart& first = *g_cnv_parts.data_of(g_cnv_parts.first);
    const CnvPart& last = *g_cnv_parts.data_of(g_cnv_parts.first->prev);
    return point_math::difference(last.box_max, first.box_min);
}

void cnvFreeParts() {
    std::unordered_set<VCnvPolyline*> freed;
    cnvForEach(g_cnv_parts, [&freed](CnvPart& part) {
        cnvForEach(part.lines, [&freed](VCnvPolyline& line) { freeLine(&line, freed); });
        delete &part;
    });
    cnvForEach(g_orphan_lines, [&freed](VCnvPolyline& line) { freeLine(&line, freed); });
    g_cnv_parts.clear();
    g_orphan_lines.clear();
}
