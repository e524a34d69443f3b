// Counted arrays in stored attributes, read as far as the file really holds them.
//
// A count read from a file is no promise: a few bytes can claim two billion elements. Readers walk
// the records the file holds instead of the indices the count names, so the work follows the size of
// the file, and each record is found once, by one pass over the list, whatever order it is stored in.
#pragma once

#include <vector>

#include "persistence/storable_attr_list.h"

// One record of an array: its index and its node in the attribute list.
struct CnvStoredElement {
    int index;
    col_list_node* node;
};

// The records called name whose index lies from 0 to count - 1, in index order; of several records
// with one index, the first in the list.
std::vector<CnvStoredElement> cnvStoredElements(const storable_attr_list& attributes, const char* name,
                                                int count);

// How many records called name the list holds, whatever their index.
int cnvCountRecords(const storable_attr_list& attributes, const char* name);

// Calls read(index) for every element cnvStoredElements finds, with the list's cursor on its record,
// so the getter that read calls with that name and index finds it at the first step.
template <class Read>
void cnvReadStoredElements(storable_attr_list& attributes, const char* name, int count, Read read) {
    for (const CnvStoredElement& element : cnvStoredElements(attributes, name, count)) {
        attributes.current = element.node;
        read(element.index);
    }
}
