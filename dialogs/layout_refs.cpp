/*
 * Indexes rows by each non-empty name and key; emplace keeps the first row for a repeated ref, and
 * null, empty or unknown refs give -1.
 */
#include "dialogs/layout_refs.h"

LayoutRefs::LayoutRefs(const std::vector<DialogNode>& nodes) {
    for (int i = 0; i < int(nodes.size()); ++i) {
        for (const char* ref : {nodes[i].name, nodes[i].key}) {
            if (*ref) {
                rows_.emplace(ref, i);
            }
        }
    }
}

int LayoutRefs::find(const char* ref) const {
    const auto found = rows_.find(ref ? ref : "");
    return found == rows_.end() ? -1 : found->second;
}
