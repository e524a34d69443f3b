#include "persistence/storable_class.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "persistence/storable.h"
#include "persistence/storable_search.h"

namespace {

bool is_reserved(const char* name) {
    return strcmp(name, "STORABLE") == 0 || strcmp(name, "STORABLE-HEADER") == 0;
}

// Whether an object may take id from a file. 0 names no object (the writers skip it), and an id that
// a live object already holds would make pointers meet the wrong one. Only positive ids below the
// largest int are taken, so the counter that follows them never wraps round to 0 or to negative ids.
// Every live id lies below the next id, so only an id below it needs the walk over the live objects.
bool may_take_id(int id, const storable* object) {
    if (id <= 0 || id == INT_MAX) {
        return false;
    }
    if (id >= g_storable_next_id) {
        return true;
    }
    const col_list<storable>& objects = g_storable_objects();
    return !find_from_cursor(objects, [&](const storable* live) { return live != object && live->id == id; });
}

}  // namespace

// Never destroyed, like the object list: a destructor that runs at exit may still look a class up.
col_list<storable_class>& g_storable_classes() {
    static auto* classes = new col_list<storable_class>;
    return *classes;
}

storable_class::storable_class(const char* name, storable_factory factory) : name(name), factory(factory) {
    if (is_reserved(name) || find(name)) {
        fprintf(stderr, "FATAL ERROR:\n");
        fprintf(stderr, "Duplicated storable CLASSNAME: '%s'\n\n", name);
        exit(1);
    }
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    g_storable_classes().append(this);
}

const storable_class* storable_class::find(const char* name) {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    col_list<storable_class>& classes = g_storable_classes();
    col_list_node* node =
        find_from_cursor(classes, [name](const storable_class* cls) { return strcmp(cls->name, name) == 0; });
    if (!node) {
        return nullptr;
    }
    classes.current = node;
    return classes.data_of(node);
}

storable* storable_class::create(const storable_class* cls, int id) {
    if (!cls) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    storable* object = cls->factory();
    if (!object || id == 0) {
        return object;
    }
    int fresh_id = object->id;
    int file_id = storable::shifted_id(id);
    if (!may_take_id(file_id, object)) {
        return object;  // keeps its fresh id
    }
    object->id = file_id;
    // Give the fresh id back only while it is still the last one taken: a factory whose object makes
    // persistent members of its own has handed out later ids, and reusing this one is then harmless
    // but reusing theirs would not be.
    if (storable::wrapping_add(fresh_id, 1) == g_storable_next_id) {
        g_storable_next_id = fresh_id;
    }
    if (object->id >= g_storable_next_id) {
        g_storable_next_id = object->id + 1;
    }
    return object;
}

int storable_class::compare(const storable_class* a, const storable_class* b) {
    int order = strcmp(a->name, b->name);
    return (order > 0) - (order < 0);
}

void storable_class::dump(FILE* stream) {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    col_list<storable_class>& classes = g_storable_classes();
    classes.sort(compare);
    col_list_node* node = classes.first;
    for (int i = 0; i < classes.count; ++i, node = node->next) {
        fprintf(stream, "SUBCLASS '%s'\n", classes.data_of(node)->name);
    }
}

std::unique_ptr<col_list<storable_class>> storable_class::find_prefix(const char* text) {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    auto found = std::make_unique<col_list<storable_class>>();
    size_t length = strlen(text);
    col_list<storable_class>& classes = g_storable_classes();
    col_list_node* node = classes.first;
    for (int i = 0; i < classes.count; ++i, node = node->next) {
        storable_class* cls = classes.data_of(node);
        if (strncmp(cls->name, text, length) == 0) {
            found->append(cls);
        }
    }
    return found;
}
