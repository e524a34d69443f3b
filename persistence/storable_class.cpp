#include "persistence/storable_class.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "persistence/storable.h"
#include "persistence/storable_search.h"

namespace {

bool is_reserved(const char* name) {
    return strcmp(name, "STORABLE") == 0 || strcmp(name, "STORABLE-HEADER") == 0;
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
    object->id = storable::shifted_id(id);
    // Give the fresh id back only while it is still the last one taken: a factory whose object makes
    // persistent members of its own has handed out later ids, and reusing this one is then harmless
    // but reusing theirs would not be.
    if (storable::wrapping_add(fresh_id, 1) == g_storable_next_id) {
        g_storable_next_id = fresh_id;
    }
    if (static_cast<unsigned>(object->id) >= static_cast<unsigned>(g_storable_next_id)) {
        g_storable_next_id = storable::wrapping_add(object->id, 1);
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
