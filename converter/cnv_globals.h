// The converter's state for one run: the drawing moves from list to list through the stages. No list
// owns what it points to; polylines and parts live until the process ends.
#pragma once

#include <vector>

#include "converter/cnv_prefs.h"
#include "converter/vcnv_polyline.h"
#include "persistence/col_list.h"

// One part: a closed outer outline with the lines that lie inside it.
struct CnvPart {
    col_list<VCnvPolyline> lines;
    VCnvPolyline* outline = nullptr;
    point3d box_min;
    point3d box_max;
};

extern VPrefs* g_cnv_prefs;                       // set once by the entry
extern col_list<VCnvPolyline> g_loose_polylines;  // the drawing's strokes, as read
extern col_list<CnvPart> g_cnv_parts;             // the parts that part building made
extern col_list<VCnvPolyline> g_orphan_lines;     // lines that fell in no part
extern int g_polyline_counter;                    // the last stroke serial number given

// Calls visit with every element of a list, from its first node in list order; the cursor stays.
template <typename T, typename Visit>
void cnvForEach(const col_list<T>& list, Visit visit) {
    const col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        visit(*col_list<T>::data_of(node));
    }
}

// The list's nodes in list order, so that a pass that puts other elements into them walks the list
// once; the nodes stay the list's.
inline std::vector<col_list_node*> cnvNodesOf(const col_list_base& list) {
    std::vector<col_list_node*> nodes;
    nodes.reserve(size_t(list.count));
    col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        nodes.push_back(node);
    }
    return nodes;
}

// Widens extents (lowest x, y, z, then highest x, y, z) over the box of every line of every part, in
// x and y only; starts them at the largest single-precision value and its negative.
void cnvPartsExtents(double extents[6], col_list<CnvPart>& parts);
