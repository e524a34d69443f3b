// col_array: a growable array of data pointers with a cursor.
//
// The job's polyline lists and the selection are arrays walked as rings by their cursor. The array
// never owns its items: removing, clearing and destroying free only the block of slots.
//
// The block always has (count rounded down to a multiple of 16) + 16 slots after an allocation, so
// there is at least one free slot beyond the last item; an array made with an initial count of 0
// (every array of the programs) also gives memory back as it shrinks.
//
// A slot is a pointer into `items`; the slot one past the last item (items + count) appends. All work
// is done on untyped pointers in col_array_base (col_array.cpp); col_array<T> only restores the type.
#pragma once

#include "persistence/col_list.h"

class col_array_base {
  public:
    void** items = nullptr;    // the block of slots; exists from construction on
    void** current = nullptr;  // the cursor; null when unset (after clear, or after the last removal)
    unsigned count = 0;
    int capacity = 0;
    bool shrink = false;  // the block also shrinks with the count

    // Sets the count, reallocating as the capacity rule says; the cursor keeps its index, clamped
    // to the new last item, when the block is reallocated. Slots beyond the old count are null.
    void resize(unsigned n);
    // Resizes to 0 and unsets the cursor.
    void clear();

    col_array_base(const col_array_base&) = delete;
    col_array_base& operator=(const col_array_base&) = delete;

  protected:
    explicit col_array_base(unsigned n);
    ~col_array_base();

    // The slot i modulo count; the slot n after (before) the cursor, wrapping round the count.
    // All are null on an empty array or without a cursor.
    void** slot_at(unsigned i) const;
    void** after_current(unsigned n) const;
    void** before_current(unsigned n) const;
    void** last_slot() const { return count ? items + count - 1 : nullptr; }

    void insert_at(void* item, void** slot);
    void insert_array_at(const col_array_base& other, void** slot);
    void insert_sorted(void* item, col_detail::compare_ref compare);
    void* remove_at(void** slot);
    void remove_if(void* arg, col_detail::predicate_ref predicate);
    // Stores item in slot and answers the old item; null slot: null, nothing stored.
    static void* replace(void** slot, void* item);

    void** find(const void* item) const;
    int index_of(const void* item) const;
    int seek(const void* item);
    int bsearch(const void* key, col_detail::compare_ref compare);
    int find_next(const void* key, col_detail::compare_ref compare);

    void for_each(col_detail::action_ref action, void* arg, col_detail::predicate_ref predicate) const;
    void select_into(col_array_base& out, void* arg, col_detail::predicate_ref predicate) const;
    void sort(col_detail::compare_ref compare);
    bool equals(const col_array_base& other) const;
    void assign(const col_array_base& other);
    void swap(col_array_base& other);

  private:
    int cursor_index() const { return current ? static_cast<int>(current - items) : -1; }
    void set_cursor(int index) { current = index >= 0 ? items + index : nullptr; }
    void reallocate(unsigned n);
};

template <class T>
class col_array : public col_array_base {
  public:
    using compare_fn = int (*)(const T*, const T*);
    using predicate_fn = int (*)(const T*, void*);
    using action_fn = void (*)(T*);

    // The shrink flag is set exactly when the initial count is 0.
    explicit col_array(unsigned n = 0) : col_array_base(n) {}
    col_array(const col_array& other) : col_array_base(0) { assign(other); }
    // Takes other's shrink flag, count and items, and the cursor at the index of other's cursor.
    col_array& operator=(const col_array& other) {
        assign(other);
        return *this;
    }

    T* operator[](unsigned i) const { return static_cast<T*>(items[i]); }
    T* get_current() const { return current ? static_cast<T*>(*current) : nullptr; }

    // Moves the items from slot on up one place; the cursor stays on its item. Into an empty array
    // the item goes into slot 0 whatever the slot, and the cursor to it.
    void insert_at(T* item, void** slot) { col_array_base::insert_at(item, slot); }
    void append(T* item) { insert_at(item, items + count); }
    // other being this array does nothing; an empty array becomes a copy of other.
    void insert_array_at(const col_array& other, void** slot) {
        col_array_base::insert_array_at(other, slot);
    }
    // After the last item not greater than the new one, so after all equal items.
    void insert_sorted(T* item, compare_fn compare) {
        col_array_base::insert_sorted(item, col_detail::compare(compare));
    }

    // The cursor stays on its item; on the removed item it moves to the previous one, wrapping from
    // slot 0 to the last item. A slot that holds no item (null, or past the last item): null.
    T* remove_at(void** slot) { return old(col_array_base::remove_at(slot)); }
    void erase_at(void** slot) { col_array_base::remove_at(slot); }
    // Examines the items from the last to the first.
    void remove_if(void* arg, predicate_fn predicate) {
        col_array_base::remove_if(arg, col_detail::predicate(predicate));
    }

    // Replacements answer the old item, or null (storing nothing) on an empty array.
    T* replace_at(T* item, unsigned i) { return old(replace(slot_at(i), item)); }
    T* replace_current(T* item) { return old(replace(count ? current : nullptr, item)); }
    T* replace_first(T* item) { return old(replace(count ? items : nullptr, item)); }
    T* replace_last(T* item) { return old(replace(last_slot(), item)); }
    T* replace_next(T* item, unsigned n) { return old(replace(after_current(n), item)); }
    T* replace_prev(T* item, unsigned n) { return old(replace(before_current(n), item)); }

    // Searches for this very pointer from slot 0.
    void** find(const T* item) const { return col_array_base::find(item); }
    int index_of(const T* item) const { return col_array_base::index_of(item); }
    int seek(const T* item) { return col_array_base::seek(item); }
    // On an array sorted ascending by compare(item, key): cursor on the lowest-indexed equal item
    // and 1; not found or empty: cursor on slot 0 and 0.
    template <class K>
    int bsearch(const K* key, int (*compare)(const T*, const typename col_detail::same<K>::type*)) {
        return col_array_base::bsearch(key, col_detail::compare(compare));
    }
    // Tests the slots after the cursor, wrapping to slot 0, up to the one before the cursor; the first
    // with compare(item, key) == 0 becomes current: 1. None: 0 and the cursor stays.
    template <class K>
    int find_next(const K* key, int (*compare)(const T*, const typename col_detail::same<K>::type*)) {
        return col_array_base::find_next(key, col_detail::compare(compare));
    }

    void for_each(action_fn action, void* arg = nullptr, predicate_fn predicate = nullptr) const {
        col_array_base::for_each(col_detail::action(action), arg, col_detail::predicate(predicate));
    }
    // The accepted items in one array per thread and element type, emptied and refilled by every
    // call: the caller neither frees it nor keeps it across calls.
    col_array& select(void* arg, predicate_fn predicate) const {
        thread_local col_array selected;
        select_into(selected, arg, col_detail::predicate(predicate));
        return selected;
    }

    // Shell sort, not stable; the cursor ends on slot 0.
    void sort(compare_fn compare) { col_array_base::sort(col_detail::compare(compare)); }
    bool operator==(const col_array& other) const { return equals(other); }
    // Exchanges block, capacity, cursor and count.
    void swap(col_array& other) { col_array_base::swap(other); }

  private:
    static T* old(void* item) { return static_cast<T*>(item); }
};
