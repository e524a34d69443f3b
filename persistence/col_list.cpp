/*
 * Builds and edits a ring of nodes while keeping first, current and count in step. A list's first
 * node is made in insert_after and linked to itself, later ones are spliced in by link_after, and
 * nodes are freed only in unlink, which also repairs first and the cursor. Since a ring has no
 * null end, scans are bounded by count or by meeting the starting node again. Inserting a whole
 * list into an empty one falls back on assign, which copies the cursor position too.
 */
#include "persistence/col_list.h"

#include <utility>

namespace {

// Walks n steps along next (or prev) from node; n <= 0 stays on node. Only the remainder modulo
// the ring's length is walked, which ends on the same node as walking round it.
col_list_node* walk(col_list_node* node, int n, int count, bool forward) {
    if (!node || n <= 0) {
        return node;
    }
    // A non-null node implies count is at least 1, so the modulo cannot divide by zero. With count
    // 5 and n 12, only 2 steps are walked.
    for (n %= count; n > 0; --n) {
        node = forward ? node->next : node->prev;
    }
    return node;
}

// Links a new node between prev and prev->next.
col_list_node* link_after(void* data, col_list_node* prev) {
    // The new node takes prev->next before the two lines below redirect the neighbours; prev->next
    // must be overwritten last, because it is still needed to reach the old successor.
    auto* node = new col_list_node{prev->next, prev, data};
    prev->next->prev = node;
    prev->next = node;
    return node;
}

}  // namespace

void col_list_base::reset() {
    first = nullptr;
    current = nullptr;
    count = 0;
}

void col_list_base::clear() {
    // Unlinking the final node sets first to null, which ends the loop.
    while (first) {
        unlink(first->prev);
    }
}

col_list_node* col_list_base::node_at(int n) const {
    return walk(first, n, count, true);
}

col_list_node* col_list_base::after_current(int n) const {
    return walk(current, n, count, true);
}

col_list_node* col_list_base::before_current(int n) const {
    return walk(current, n, count, false);
}

// On an empty list node is ignored, so append may pass a null last(). Otherwise node must belong
// to this list; adding after the last node needs no change to first, as the new node becomes
// first->prev.
col_list_node* col_list_base::insert_after(void* data, col_list_node* node) {
    ++count;
    if (!first) {
        first = new col_list_node{nullptr, nullptr, data};
        first->next = first->prev = first;
        current = first;
        return first;
    }
    return link_after(data, node);
}

col_list_node* col_list_base::insert_before(void* data, col_list_node* node) {
    if (!first) {
        return insert_after(data, nullptr);
    }
    ++count;
    col_list_node* added = link_after(data, node->prev);
    // In a ring, the place before first is also the place after the last node; only moving first
    // makes the new element the start rather than the end.
    if (node == first) {
        first = added;
    }
    return added;
}

// Expects a list already sorted ascending. Stopping only at a strictly greater element puts a new
// 3 in 1, 3, 3, 5 just before the 5.
void col_list_base::insert_sorted(void* data, col_detail::compare_ref compare) {
    col_list_node* node = first;
    for (int i = 0; i < count; ++i, node = node->next) {
        if (compare(data, node->data) < 0) {
            insert_before(data, node);
            return;
        }
    }
    append(data);
}

void col_list_base::insert_list_before(const col_list_base& other, col_list_node* node) {
    if (&other == this) {
        return;
    }
    if (!first) {
        assign(other);
        return;
    }
    // Linked without touching first, so other's elements keep their order; a block put before first
    // then starts the list.
    col_list_node* block_start = nullptr;
    col_list_node* source = other.first;
    for (int i = 0; i < other.count; ++i, source = source->next) {
        // node->prev is read afresh each time and is the element added last, so A then B inserted
        // before N end up as A, B, N.
        col_list_node* added = link_after(source->data, node->prev);
        ++count;
        if (!block_start) {
            block_start = added;
        }
    }
    if (node == first && block_start) {
        first = block_start;
    }
}

void col_list_base::insert_list_at(const col_list_base& other, int n) {
    if (!first) {
        assign(other);
        return;
    }
    col_list_node* target = after_current(n);
    // With the cursor on first and three elements, n = 1 appends at the end while n = 0 inserts
    // before first. In a one-node list first->next is first itself, so the second test sends that
    // case to the insertion.
    if (target == first->next && target != first) {
        append_list(other);
    } else {
        insert_list_before(other, target);
    }
}

void col_list_base::append_list(const col_list_base& other) {
    if (&other == this) {
        return;
    }
    if (!first) {
        assign(other);
        return;
    }
    col_list_node* source = other.first;
    for (int i = 0; i < other.count; ++i, source = source->next) {
        append(source->data);
    }
}

void* col_list_base::replace(col_list_node* node, void* data) {
    if (!node) {
        return nullptr;
    }
    return std::exchange(node->data, data);
}

col_list_node* col_list_base::find_node(const void* data) const {
    col_list_node* node = first;
    for (int i = 0; i < count; ++i, node = node->next) {
        if (node->data == data) {
            return node;
        }
    }
    return nullptr;
}

int col_list_base::index_of(const void* data) const {
    col_list_node* node = first;
    for (int i = 0; i < count; ++i, node = node->next) {
        if (node->data == data) {
            return i;
        }
    }
    return -1;
}

int col_list_base::seek(const void* data) {
    col_list_node* node = find_node(data);
    if (!node) {
        return 0;
    }
    current = node;
    return 1;
}

int col_list_base::find_next(const void* key, col_detail::compare_ref compare) {
    if (!current) {
        return 0;
    }
    // The cursor's own element is not tested, so a one-node list answers 0 at once.
    for (col_list_node* node = current->next; node != current; node = node->next) {
        if (compare(node->data, key) == 0) {
            current = node;
            return 1;
        }
    }
    return 0;
}

void* col_list_base::unlink(col_list_node* node) {
    if (!node) {
        return nullptr;
    }
    void* data = node->data;
    if (--count == 0) {
        first = current = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (node == first) {
            first = node->next;
        }
        // Stepping back means that a following current->next reaches the element after the removed
        // one. If first was current, the cursor wraps to the last node.
        if (node == current) {
            current = node->prev;
        }
    }
    delete node;
    return data;
}

void col_list_base::remove_if(void* arg, col_detail::predicate_ref predicate) {
    col_list_node* node = first;
    // The starting count is taken once because unlink lowers count, and next is read before node
    // can be freed. For the last remaining node next is node itself, but the loop ends before
    // following it.
    for (int i = count; i > 0; --i) {
        col_list_node* next = node->next;
        if (predicate.accepts(node->data, arg)) {
            unlink(node);
        }
        node = next;
    }
}

// The action must not unlink the node it is called for, since node->next is read afterwards.
void col_list_base::for_each(col_detail::action_ref action, void* arg,
                             col_detail::predicate_ref predicate) const {
    col_list_node* node = first;
    for (int i = 0; i < count; ++i, node = node->next) {
        if (predicate.accepts(node->data, arg)) {
            action(node->data);
        }
    }
}

void col_list_base::select_into(col_list_base& out, void* arg, col_detail::predicate_ref predicate) const {
    // out must be a different list, because it is emptied before this one is read.
    out.clear();
    col_list_node* node = first;
    for (int i = 0; i < count; ++i, node = node->next) {
        if (predicate.accepts(node->data, arg)) {
            out.append(node->data);
        }
    }
}

// Insertion sort that moves data between nodes that stay in place. When a position's data compares
// greater than its successor's, the successor's data is taken out, the position's data moves up into
// the successor, and the taken data sinks towards first past every predecessor that compares greater.
// Only strictly greater data move, so equal elements keep their order.
void col_list_base::sort(col_detail::compare_ref compare) {
    col_list_node* position = first;
    for (int i = 0; i + 1 < count; ++i, position = position->next) {
        col_list_node* successor = position->next;
        if (compare(position->data, successor->data) <= 0) {
            continue;
        }
        void* taken = successor->data;
        successor->data = position->data;
        col_list_node* hole = position;
        // Stopping at first keeps the search from wrapping round to the last node. For 3, 1, 2 the
        // passes give 1, 3, 2 and then 1, 2, 3.
        while (hole != first && compare(hole->prev->data, taken) > 0) {
            hole->data = hole->prev->data;
            hole = hole->prev;
        }
        hole->data = taken;
    }
    current = first;
}

bool col_list_base::equals(const col_list_base& other) const {
    if (count != other.count) {
        return false;
    }
    const col_list_node* mine = first;
    const col_list_node* theirs = other.first;
    for (int i = 0; i < count; ++i, mine = mine->next, theirs = theirs->next) {
        if (mine->data != theirs->data) {
            return false;
        }
    }
    return true;
}

void col_list_base::assign(const col_list_base& other) {
    // Without this test, clear would free the very nodes about to be copied.
    if (&other == this) {
        return;
    }
    clear();
    const col_list_node* source = other.first;
    for (int i = 0; i < other.count; ++i, source = source->next) {
        col_list_node* added = append(source->data);
        // The first append put the cursor on the new first node and later ones leave it there, so
        // it has to be moved to the copy of other's current node.
        if (source == other.current) {
            current = added;
        }
    }
}

void col_list_base::swap(col_list_base& other) {
    std::swap(first, other.first);
    std::swap(current, other.current);
    std::swap(count, other.count);
}
