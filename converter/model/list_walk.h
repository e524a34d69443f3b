// Walking the model's lists the way every operation on them does: once round from the cursor, so
// each element is visited once and the cursor ends where it began.
#pragma once

#include "persistence/col_list.h"

template <class T, class Visit>
void forEachFromCursor(const col_list<T>& list, Visit visit) {
    const col_list_node* node = list.current;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        visit(list.data_of(node));
    }
}

// The first element that accept takes, the cursor left on it; null (the cursor where it began)
// when there is none.
template <class T, class Accept>
T* findFromCursor(col_list<T>& list, Accept accept) {
    col_list_node* node = list.current;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        if (accept(list.data_of(node))) {
            list.current = node;
            return list.data_of(node);
        }
    }
    return nullptr;
}
