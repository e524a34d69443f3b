// Runs of the text fonts in tests: drawn into a list the helper frees, compared as point vectors.
#pragma once

#include <string>
#include <vector>

#include "converter/fonts/text_font.h"
#include "tests/converter/point_testing.h"

using Runs = std::vector<PointVector>;

inline Runs takeRuns(col_list<CnvPointArray>& list) {
    Runs runs;
    const col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        const CnvPointArray* run = col_list<CnvPointArray>::data_of(node);
        runs.emplace_back(run->points, run->points + run->count);
    }
    freeTextPolylines(list);
    return runs;
}

inline Runs drawText(VTextFont& font, const char* text) {
    col_list<CnvPointArray> list;
    return takeRuns(font.textToPolylines(list, text));
}

// One character at pen, which moves on.
inline Runs drawGlyph(VTextFont& font, unsigned code, int& pen, bool kern = false) {
    col_list<CnvPointArray> list;
    font.glyphToPolylines(code, list, pen, kern);
    return takeRuns(list);
}

inline Runs joined(Runs a, const Runs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bool sameRuns(const Runs& a, const Runs& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!samePoints(a[i], b[i])) {
            return false;
        }
    }
    return true;
}
