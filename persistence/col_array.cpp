#include "persistence/col_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Slots for n items: n rounded down to a multiple of 16, plus 16, so one slot always stays free.
int slots_for(unsigned n) {
    return static_cast<int>(n / 16 * 16 + 16);
}

void** allocate_slots(unsigned n) {
    return static_cast<void**>(std::calloc(slots_for(n), sizeof(void*)));
}

// Binary halving over slots 0..count-1 driven by compare(item, key): compare < 0 moves low above the
// middle, > 0 moves high below it. Answers the middle that compared equal, or, once low and high have
// met or crossed, the middle computed from them rounded down, which is then high itself (-1 when the
// search ran off the front).
int halving_middle(void* const* items, unsigned count, const void* key, col_detail::compare_ref compare) {
    int low = 0;
    int high = static_cast<int>(count) - 1;
    while (low < high) {
        int middle = low + (high - low) / 2;
        int order = compare(items[middle], key);
        if (order == 0) {
            return middle;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return high;
}

}  // namespace

col_array_base::col_array_base(unsigned n)
    : items(allocate_slots(n)), current(items), count(n), capacity(slots_for(n)), shrink(n == 0) {}

col_array_base::~col_array_base() {
    std::free(items);
}

void col_array_base::reallocate(unsigned n) {
    int slots = slots_for(n);
    if (slots != capacity) {
        items = static_cast<void**>(std::realloc(items, slots * sizeof(void*)));
        capacity = slots;
    }
}

// With the shrink flag the block follows the count both ways; without it the block only grows.
void col_array_base::resize(unsigned n) {
    if (shrink || n >= static_cast<unsigned>(capacity)) {
        int cursor = cursor_index();
        reallocate(n);
        set_cursor(std::min(cursor, static_cast<int>(n) - 1));
    }
    if (n > count) {
        std::fill(items + count, items + n, nullptr);
    }
    count = n;
}

void col_array_base::clear() {
    resize(0);
    current = nullptr;
}

void** col_array_base::slot_at(unsigned i) const {
    return count ? items + i % count : nullptr;
}

void** col_array_base::after_current(unsigned n) const {
    if (!count || !current) {
        return nullptr;
    }
    return items + (cursor_index() + n % count) % count;
}

void** col_array_base::before_current(unsigned n) const {
    if (!count || !current) {
        return nullptr;
    }
    return items + (cursor_index() % count + count - n % count) % count;
}

void col_array_base::insert_at(void* item, void** slot) {
    if (!count) {
        resize(1);
        items[0] = item;
        current = items;
        return;
    }
    auto index = static_cast<unsigned>(slot - items);
    resize(count + 1);
    std::memmove(items + index + 1, items + index, (count - 1 - index) * sizeof(void*));
    items[index] = item;
    int cursor = cursor_index();
    if (cursor >= static_cast<int>(index)) {
        set_cursor(cursor + 1);
    }
}

void col_array_base::insert_array_at(const col_array_base& other, void** slot) {
    if (&other == this) {
        return;
    }
    if (!count) {
        assign(other);
        return;
    }
    auto index = static_cast<unsigned>(slot - items);
    unsigned added = other.count;
    resize(count + added);
    std::memmove(items + index + added, items + index, (count - added - index) * sizeof(void*));
    std::memcpy(items + index, other.items, added * sizeof(void*));
    int cursor = cursor_index();
    if (cursor >= static_cast<int>(index)) {
        set_cursor(cursor + static_cast<int>(added));
    }
}

// From the final middle of the halving, step past every item not greater than the new one.
void col_array_base::insert_sorted(void* item, col_detail::compare_ref compare) {
    unsigned slot = std::max(halving_middle(items, count, item, compare), 0);
    while (slot < count && compare(items[slot], item) <= 0) {
        ++slot;
    }
    insert_at(item, items + slot);
}

// A slot that holds no item (the cursor of an empty array, the append slot) removes nothing: moving
// the items after it down would run past the block.
void* col_array_base::remove_at(void** slot) {
    if (!slot || slot < items || slot >= items + count) {
        return nullptr;
    }
    auto index = static_cast<int>(slot - items);
    void* item = *slot;
    std::memmove(slot, slot + 1, (count - index - 1) * sizeof(void*));
    int remaining = static_cast<int>(count) - 1;
    int cursor = cursor_index();
    if (cursor > index) {
        --cursor;
    } else if (cursor == index) {
        // The previous item, wrapping from slot 0 to the last; none once the array is empty.
        cursor = index > 0 ? index - 1 : remaining - 1;
    }
    set_cursor(cursor);
    resize(remaining);
    return item;
}

void col_array_base::remove_if(void* arg, col_detail::predicate_ref predicate) {
    for (unsigned i = count; i-- > 0;) {
        if (predicate.accepts(items[i], arg)) {
            remove_at(items + i);
        }
    }
}

void* col_array_base::replace(void** slot, void* item) {
    if (!slot) {
        return nullptr;
    }
    return std::exchange(*slot, item);
}

void** col_array_base::find(const void* item) const {
    void** found = std::find(items, items + count, item);
    return found != items + count ? found : nullptr;
}

int col_array_base::index_of(const void* item) const {
    void** slot = find(item);
    return slot ? static_cast<int>(slot - items) : -1;
}

int col_array_base::seek(const void* item) {
    void** slot = find(item);
    if (!slot) {
        return 0;
    }
    current = slot;
    return 1;
}

// The final middle is tested once more, then the match walks back over equal items to the first.
int col_array_base::bsearch(const void* key, col_detail::compare_ref compare) {
    int middle = halving_middle(items, count, key, compare);
    if (middle < 0 || compare(items[middle], key) != 0) {
        current = items;
        return 0;
    }
    while (middle > 0 && compare(items[middle - 1], key) == 0) {
        --middle;
    }
    current = items + middle;
    return 1;
}

int col_array_base::find_next(const void* key, col_detail::compare_ref compare) {
    if (!count || !current) {
        return 0;
    }
    auto cursor = static_cast<unsigned>(cursor_index());
    for (unsigned step = 1; step < count; ++step) {
        void** slot = items + (cursor + step) % count;
        if (compare(*slot, key) == 0) {
            current = slot;
            return 1;
        }
    }
    return 0;
}

void col_array_base::for_each(col_detail::action_ref action, void* arg,
                              col_detail::predicate_ref predicate) const {
    for (unsigned i = 0; i < count; ++i) {
        if (predicate.accepts(items[i], arg)) {
            action(items[i]);
        }
    }
}

void col_array_base::select_into(col_array_base& out, void* arg, col_detail::predicate_ref predicate) const {
    out.clear();
    for (unsigned i = 0; i < count; ++i) {
        if (predicate.accepts(items[i], arg)) {
            out.insert_at(items[i], out.items + out.count);
        }
    }
}

// Shell sort with the gaps count/2, count/4, ... down to 1. Each pass runs q from the last slot minus
// the gap down to slot 0; an item greater than the one a gap further on is taken out and sunk forward
// along q + gap, q + 2 gap, ... past every item it compares greater than.
void col_array_base::sort(col_detail::compare_ref compare) {
    if (count < 2) {
        return;
    }
    for (unsigned gap = count / 2; gap > 0; gap /= 2) {
        for (unsigned q = count - gap; q-- > 0;) {
            if (compare(items[q], items[q + gap]) <= 0) {
                continue;
            }
            void* taken = items[q];
            unsigned hole = q;
            while (hole + gap < count && compare(taken, items[hole + gap]) > 0) {
                items[hole] = items[hole + gap];
                hole += gap;
            }
            items[hole] = taken;
        }
    }
    current = items;
}

bool col_array_base::equals(const col_array_base& other) const {
    return count == other.count && std::equal(items, items + count, other.items);
}

void col_array_base::assign(const col_array_base& other) {
    if (&other == this) {
        return;
    }
    std::free(items);
    items = allocate_slots(other.count);
    capacity = slots_for(other.count);
    shrink = other.shrink;
    count = other.count;
    std::copy(other.items, other.items + count, items);
    set_cursor(count ? other.cursor_index() : 0);
}

// The capacity goes with its block: a block exchanged without it would be written past its end.
void col_array_base::swap(col_array_base& other) {
    std::swap(items, other.items);
    std::swap(capacity, other.capacity);
    std::swap(current, other.current);
    std::swap(count, other.count);
}
