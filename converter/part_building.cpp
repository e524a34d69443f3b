#include "converter/part_building.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/insertion_order.h"
#include "converter/part_index.h"
#include "converter/part_line_order.h"

namespace {

constexpr double kMinOutlineArea = 100;

// The run's settings; the defaults before they are loaded.
CnvSettings runSettings() {
    return g_cnv_prefs ? static_cast<const CnvSettings&>(*g_cnv_prefs) : CnvSettings{};
}

// The parts made so far, in the order they were made, and where their outlines lie. Each line is
// offered to the parts from the one that took the last line round, each once; the first that takes
// it wins and keeps the cursor. Only parts whose outline box meets the line's box can take it, so
// the index leaves the others out and the choice is the same as a walk over all of them.
class PartPlacer {
  public:
    explicit PartPlacer(double cell) : index_(cell) {}

    // A closed line of some area: inside an earlier part it is one of that part's lines; around one,
    // that part's outline from now on; otherwise a new part.
    void placeOutline(VCnvPolyline* line) {
        const bool placed = offer(line, [this, line](CnvPart& part, int number) {
            if (cnvPartContainsLine(part, line->shrunk)) {
                part.lines.append(line);
                return true;
            }
            if (cnvLineEnclosesPart(part, line->shrunk)) {
                part.lines.append(line);
                part.outline = line;
                index_.setOutline(number, *line);
                return true;
            }
            return false;
        });
        if (!placed) {
            auto* part = new CnvPart;
            part->lines.append(line);
            part->outline = line;
            index_.setOutline(int(parts_.size()), *line);
            parts_.push_back(part);
            g_cnv_parts.append(part);
        }
    }

    // Any other line goes to the first part that holds a point of it, or is an orphan.
    void placeInnerLine(VCnvPolyline* line) {
        const bool placed = offer(line, [line](CnvPart& part, int) {
            if (!cnvPartContainsLine(part, line->shrunk)) {
                return false;
            }
            part.lines.append(line);
            return true;
        });
        if (!placed) {
            g_orphan_lines.append(line);
            fprintf(stderr, "Linha orfã, com %d pts\n", line->npts);
        }
    }

  private:
    template <typename Take>
    bool offer(VCnvPolyline* line, Take take) {
        index_.candidates(line->shrunk, cursor_, candidates_);
        for (int number : candidates_) {
            if (take(*parts_[size_t(number)], number)) {
                cursor_ = number;
                return true;
            }
        }
        return false;
    }

    CnvPartIndex index_;
    std::vector<CnvPart*> parts_;
    int cursor_ = 0;
    std::vector<int> candidates_;
};

// col_list::sort over the list, in the order of its insertion sort (insertion_order.h), which a
// drawing of many parts would otherwise spend most of its time in. The comparator judges the keys
// that keyOf reads of the elements, once each; they are returned in the sorted order. The elements
// move through the list's own nodes, held in an array, so that sorting allocates and frees no node
// and walks the list once.
template <typename T, typename KeyOf, typename Compare, typename Rank>
auto sortList(col_list<T>& list, KeyOf keyOf, Compare compare, Rank rank) {
    using Key = std::decay_t<decltype(keyOf(std::declval<T*>()))>;
    const std::vector<col_list_node*> nodes = cnvNodesOf(list);
    std::vector<T*> items;
    std::vector<Key> keys;
    items.reserve(nodes.size());
    keys.reserve(nodes.size());
    for (const col_list_node* node : nodes) {
        items.push_back(col_list<T>::data_of(node));
        keys.push_back(keyOf(items.back()));
    }
    const std::vector<int> order = cnvInsertionOrder(keys, compare, rank);
    std::vector<Key> sorted;
    sorted.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        nodes[i]->data = items[size_t(order[i])];
        sorted.push_back(keys[size_t(order[i])]);
    }
    list.current = list.first;
    return sorted;
}

// What cnvCompareByArea reads of a line.
struct AreaKey {
    bool closed;
    double area;
};

AreaKey areaKey(const VCnvPolyline* line) {
    return {line->isClosed(), line->VPolyline::area};
}

int compareAreaKeys(const AreaKey& a, const AreaKey& b) {
    if (!a.closed) {
        return 1;
    }
    if (!b.closed) {
        return -1;
    }
    if (std::fabs(a.area - b.area) < kCnvTolerance) {
        return 0;
    }
    return a.area > b.area ? -1 : 1;
}

// A closed line stops the more readily the larger it is; one whose area is no number stops only an
// open line; an open line never stops a line.
double areaRank(const AreaKey& key) {
    if (!key.closed) {
        return -HUGE_VAL;
    }
    return std::isnan(key.area) ? -DBL_MAX : key.area;
}

// The lines are measured as the sort reads their keys, and the keys, in the sorted order, answer
// which lines may become outlines: nothing moves a point between the sort and the placing.
AreaKey measuredAreaKey(VCnvPolyline* line) {
    line->area();
    return areaKey(line);
}

bool mayBeOutline(const AreaKey& key) {
    return key.closed && !(key.area < kMinOutlineArea);
}

// The grid of the part index: the middle size of about a thousand of the lines that may become
// outlines, taken evenly through them; the grid decides only how fast parts are found, never which.
// keys: the loose lines' keys in list order.
double typicalOutlineSize(const std::vector<AreaKey>& keys) {
    const long outlines = std::count_if(keys.begin(), keys.end(), mayBeOutline);
    const long stride = std::max(1L, outlines / 1000);
    std::vector<double> sizes;
    long seen = 0;
    const col_list_node* node = g_loose_polylines.first;
    for (size_t i = 0; i < keys.size(); ++i, node = node->next) {
        if (mayBeOutline(keys[i]) && seen++ % stride == 0) {
            const CnvLineBox box = CnvLineBox::of(*col_list<VCnvPolyline>::data_of(node));
            sizes.push_back(std::max(box.x1 - box.x0, box.y1 - box.y0));
        }
    }
    if (sizes.empty()) {
        return 1;
    }
    std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
    return sizes[sizes.size() / 2];
}

// Closed lines of some area become outlines or parts of their own; the rest wait for the parts and
// then go to them, or are orphans. keys: the loose lines' keys in list order.
void placeLines(const std::vector<AreaKey>& keys) {
    PartPlacer placer(typicalOutlineSize(keys));
    col_list<VCnvPolyline> pending;
    for (const AreaKey& key : keys) {
        VCnvPolyline* line = g_loose_polylines.remove_node(g_loose_polylines.first);
        if (mayBeOutline(key)) {
            placer.placeOutline(line);
        } else {
            pending.append(line);
        }
    }
    while (pending.count > 0) {
        placer.placeInnerLine(pending.remove_node(pending.first));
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

int outlineId(const CnvPart* part) {
    return part->outline->id;
}

int compareIds(const int& a, const int& b) {
    return a - b;
}

double rightEdge(const CnvPart* part) {
    return part->box_max.x;
}

int compareRightEdges(const double& a, const double& b) {
    return int(a - b);
}

void freeLine(VCnvPolyline* line, std::unordered_set<VCnvPolyline*>& freed) {
    if (freed.insert(line).second) {
        delete line->shrunk;
        delete line;
    }
}

}  // namespace

int cnvCompareByArea(const VCnvPolyline* a, const VCnvPolyline* b) {
    return compareAreaKeys(areaKey(a), areaKey(b));
}

int cnvComparePartId(const CnvPart* a, const CnvPart* b) {
    return compareIds(outlineId(a), outlineId(b));
}

int cnvComparePartRight(const CnvPart* a, const CnvPart* b) {
    return compareRightEdges(rightEdge(a), rightEdge(b));
}

void cnvSortByArea(col_list<VCnvPolyline>& lines) {
    sortList(lines, areaKey, compareAreaKeys, areaRank);
}

void cnvSortPartsById(col_list<CnvPart>& parts) {
    sortList(parts, outlineId, compareIds, [](const int& id) { return -double(id); });
}

void cnvSortPartsByRight(col_list<CnvPart>& parts) {
    sortList(parts, rightEdge, compareRightEdges, [](const double& x) { return -x; });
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
    placeLines(sortList(g_loose_polylines, measuredAreaKey, compareAreaKeys, areaRank));
    g_cnv_parts.current = g_cnv_parts.first;
    cnvForEach(g_cnv_parts, finishPart);
    if (runSettings().sort_parts) {
        cnvSortPartsByRight(g_cnv_parts);
    } else {
        cnvSortPartsById(g_cnv_parts);
    }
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
