/*
 * Both functions follow the nodes of the attribute list directly and leave its cursor alone; one
 * filters and orders the records of a name, the other only tallies them.
 */
#include "converter/polyline/stored_records.h"

#include <algorithm>

// With count 3 and stored indices 2, 0, 5, 0, the 5 is dropped and the result is 0, 2. Missing
// indices leave gaps, so callers must go by index, not by position.
std::vector<CnvStoredElement> cnvStoredElements(const storable_attr_list& attributes, const char* name,
                                                int count) {
    std::vector<CnvStoredElement> elements;
    col_list_node* node = attributes.first;
    for (int i = 0; i < attributes.count; ++i, node = node->next) {
        const storable_attr* attr = storable_attr_list::data_of(node);
        if (attr->index >= 0 && attr->index < count && attr->subindex == -1 && attr->name == name) {
            elements.push_back({attr->index, node});
        }
    }
    // Stable, so the first record of an index stays in front of its repeats.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const CnvStoredElement& a, const CnvStoredElement& b) { return a.index < b.index; });
    // Compares neighbours only, so it relies on the sort above.
    elements.erase(
        std::unique(elements.begin(), elements.end(),
                    [](const CnvStoredElement& a, const CnvStoredElement& b) { return a.index == b.index; }),
        elements.end());
    return elements;
}

int cnvCountRecords(const storable_attr_list& attributes, const char* name) {
    int found = 0;
    const col_list_node* node = attributes.first;
    for (int i = 0; i < attributes.count; ++i, node = node->next) {
        found += storable_attr_list::data_of(node)->name == name;
    }
    return found;
}
