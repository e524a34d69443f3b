// col_list: a circular doubly linked list of data pointers with a cursor.
//
// The list is at once a list, a ring walked round by its cursor and its own iterator: the attribute
// lists, the object list and the class registry all start their searches at the cursor, so reading
// elements in stored order costs a step or two each. The list never owns its data: removing, clearing
// and destroying free only the nodes.
//
// All work is done on untyped pointers in col_list_base (col_list.cpp); col_list<T> only restores the
// element type, so every element type shares one implementation. The fields are public: callers walk
// the ring themselves (current = current->next) and read count.
#pragma once

namespace col_detail {

// Typed callbacks seen through an untyped signature. The implementation calls `call` with `fn`, the
// address of the caller's typed function pointer, and `call` casts the data back before calling it.
// This keeps one untyped implementation without calling a function through a mismatched type.
struct compare_ref {
    int (*call)(const void* fn, const void* a, const void* b);
    const void* fn;
    int operator()(const void* a, const void* b) const { return call(fn, a, b); }
};

struct predicate_ref {
    int (*call)(const void* fn, const void* data, void* arg);
    const void* fn;
    // A missing predicate accepts every element.
    bool accepts(const void* data, void* arg) const { return !call || call(fn, data, arg) != 0; }
};

struct action_ref {
    void (*call)(const void* fn, void* data);
    const void* fn;
    void operator()(void* data) const { call(fn, data); }
};

template <class A, class B>
int call_compare(const void* fn, const void* a, const void* b) {
    auto compare = *static_cast<int (*const*)(const A*, const B*)>(fn);
    return compare(static_cast<const A*>(a), static_cast<const B*>(b));
}

template <class T>
int call_predicate(const void* fn, const void* data, void* arg) {
    auto predicate = *static_cast<int (*const*)(const T*, void*)>(fn);
    return predicate(static_cast<const T*>(data), arg);
}

template <class T>
void call_action(const void* fn, void* data) {
    auto action = *static_cast<void (*const*)(T*)>(fn);
    action(static_cast<T*>(data));
}

// The references point at the caller's function-pointer variable, which lives for the whole call.
template <class A, class B>
compare_ref compare(int (*const& fn)(const A*, const B*)) {
    return {&call_compare<A, B>, &fn};
}

template <class T>
predicate_ref predicate(int (*const& fn)(const T*, void*)) {
    return fn ? predicate_ref{&call_predicate<T>, &fn} : predicate_ref{nullptr, nullptr};
}

template <class T>
action_ref action(void (*const& fn)(T*)) {
    return {&call_action<T>, &fn};
}

// Keeps a key's type from being deduced from a comparator, so a capture-less lambda can be passed.
template <class K>
struct same {
    using type = K;
};

}  // namespace col_detail

struct col_list_node {
    col_list_node* next;
    col_list_node* prev;
    void* data;
};

class col_list_base {
  public:
    col_list_node* first = nullptr;    // null exactly when the list is empty
    col_list_node* current = nullptr;  // the cursor; null exactly when the list is empty
    int count = 0;

    // Makes the list empty without freeing anything.
    void reset();
    // Frees every node, the last one first; the data are not touched.
    void clear();
    // The node n steps after first; null when empty.
    col_list_node* node_at(int n) const;
    // Unlinks and frees a node of this list (see remove_node).
    void delete_node(col_list_node* node) { unlink(node); }

    col_list_base(const col_list_base&) = delete;
    col_list_base& operator=(const col_list_base&) = delete;

  protected:
    col_list_base() = default;
    ~col_list_base() { clear(); }

    col_list_node* last() const { return first ? first->prev : nullptr; }
    // The node n steps after (before) the cursor, round the ring; n <= 0 is the cursor's node.
    col_list_node* after_current(int n) const;
    col_list_node* before_current(int n) const;

    col_list_node* insert_after(void* data, col_list_node* node);
    col_list_node* insert_before(void* data, col_list_node* node);
    col_list_node* append(void* data) { return insert_after(data, last()); }
    void insert_sorted(void* data, col_detail::compare_ref compare);
    void insert_list_before(const col_list_base& other, col_list_node* node);
    void insert_list_at(const col_list_base& other, int n);
    void append_list(const col_list_base& other);

    // Stores data in node and answers the old data; null node: null, nothing stored.
    static void* replace(col_list_node* node, void* data);
    static void* data_in(const col_list_node* node) { return node ? node->data : nullptr; }

    col_list_node* find_node(const void* data) const;
    int index_of(const void* data) const;
    int seek(const void* data);
    int find_next(const void* key, col_detail::compare_ref compare);

    void* unlink(col_list_node* node);
    void remove_if(void* arg, col_detail::predicate_ref predicate);
    void for_each(col_detail::action_ref action, void* arg, col_detail::predicate_ref predicate) const;
    void select_into(col_list_base& out, void* arg, col_detail::predicate_ref predicate) const;
    void sort(col_detail::compare_ref compare);
    bool equals(const col_list_base& other) const;
    void assign(const col_list_base& other);
    void swap(col_list_base& other);
};

template <class T>
class col_list : public col_list_base {
  public:
    using compare_fn = int (*)(const T*, const T*);
    using predicate_fn = int (*)(const T*, void*);
    using action_fn = void (*)(T*);

    col_list() = default;
    col_list(const col_list& other) : col_list_base() { assign(other); }
    col_list& operator=(const col_list& other) {
        assign(other);
        return *this;
    }

    static T* data_of(const col_list_node* node) { return static_cast<T*>(data_in(node)); }

    // Inserting into an empty list makes the new node the only one, first and current; otherwise
    // first and the cursor stay (insert_before a first node makes the new node first).
    col_list_node* append(T* data) { return col_list_base::append(data); }
    col_list_node* insert_after(T* data, col_list_node* node) {
        return col_list_base::insert_after(data, node);
    }
    col_list_node* insert_before(T* data, col_list_node* node) {
        return col_list_base::insert_before(data, node);
    }
    // After the node n-1 steps after the cursor; before the node n-1 steps before it.
    col_list_node* insert_after_current(T* data, int n) { return insert_after(data, after_current(n - 1)); }
    col_list_node* insert_before_current(T* data, int n) {
        return insert_before(data, before_current(n - 1));
    }
    // After every element that compares equal.
    void insert_sorted(T* data, compare_fn compare) {
        col_list_base::insert_sorted(data, col_detail::compare(compare));
    }

    // The list operations make an empty list a copy of other; other being this list does nothing.
    void insert_list_before(const col_list& other, col_list_node* node) {
        col_list_base::insert_list_before(other, node);
    }
    // Before the node n steps after the cursor, except that a target that is the node after first
    // appends other at the end instead.
    void insert_list_at(const col_list& other, int n) { col_list_base::insert_list_at(other, n); }
    void insert_list_before_current(const col_list& other, int n) {
        col_list_base::insert_list_before(other, before_current(n - 1));
    }
    void append_list(const col_list& other) { col_list_base::append_list(other); }

    // Replacements answer the old data, or null (storing nothing) on an empty list.
    T* replace_at(T* data, int n) { return old(replace(node_at(n), data)); }
    T* replace_current(T* data) { return old(replace(current, data)); }
    T* replace_first(T* data) { return old(replace(first, data)); }
    T* replace_last(T* data) { return old(replace(last(), data)); }
    T* replace_next(T* data, int n) { return old(replace(after_current(n), data)); }
    T* replace_prev(T* data, int n) { return old(replace(before_current(n), data)); }

    T* get_current() const { return data_of(current); }
    T* get_next(int n) const { return data_of(after_current(n)); }
    T* get_prev(int n) const { return data_of(before_current(n)); }

    // Searches for this very pointer from first.
    col_list_node* find_node(const T* data) const { return col_list_base::find_node(data); }
    int index_of(const T* data) const { return col_list_base::index_of(data); }
    // Cursor onto the node holding data: 1; none: 0 and the cursor stays.
    int seek(const T* data) { return col_list_base::seek(data); }
    // Tests the nodes after the cursor round to the one before it; the first with
    // compare(data, key) == 0 becomes current: 1. None: 0 and the cursor stays.
    template <class K>
    int find_next(const K* key, int (*compare)(const T*, const typename col_detail::same<K>::type*)) {
        return col_list_base::find_next(key, col_detail::compare(compare));
    }

    // Removing first makes its next first; removing the cursor's node makes its prev current.
    T* remove_node(col_list_node* node) { return old(unlink(node)); }
    T* remove(const T* data) { return remove_node(find_node(data)); }
    T* remove_next(int n) { return remove_node(after_current(n)); }
    T* remove_prev(int n) { return remove_node(before_current(n)); }
    void remove_if(void* arg, predicate_fn predicate) {
        col_list_base::remove_if(arg, col_detail::predicate(predicate));
    }

    // action(data) for every element from first, or only for those the predicate accepts.
    void for_each(action_fn action, void* arg = nullptr, predicate_fn predicate = nullptr) const {
        col_list_base::for_each(col_detail::action(action), arg, col_detail::predicate(predicate));
    }
    // The accepted elements in one list per thread and element type, emptied and refilled by every
    // call: the caller neither frees it nor keeps it across calls.
    col_list& select(void* arg, predicate_fn predicate) const {
        thread_local col_list selected;
        select_into(selected, arg, col_detail::predicate(predicate));
        return selected;
    }

    // Stable; the cursor ends on first.
    void sort(compare_fn compare) { col_list_base::sort(col_detail::compare(compare)); }
    // Same count and the same pointers in the same order.
    bool operator==(const col_list& other) const { return equals(other); }
    void swap(col_list& other) { col_list_base::swap(other); }

  private:
    static T* old(void* data) { return static_cast<T*>(data); }
};
