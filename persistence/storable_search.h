// The search that the attribute lists, the registry and the object list share: from the cursor round
// the ring once. Elements are mostly looked up in the order they are stored, so the one wanted is at
// the cursor or one step after it.
#pragma once

#include "persistence/col_list.h"

// The first node, from the cursor on, whose data accept(data) takes; null when none. The cursor is
// not moved: the caller decides whether to leave it on the node found.
template <class T, class Accept>
col_list_node* find_from_cursor(const col_list<T>& list, Accept accept) {
    col_list_node* node = list.current;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        if (accept(col_list<T>::data_of(node))) {
            return node;
        }
    }
    return nullptr;
}
