#include "persistence/storable.h"

#include <cstring>

#include "persistence/storable_search.h"

int g_storable_next_id = 1;
int g_storable_id_offset = 0;

namespace {

// The object list and the lock are made at first use and never destroyed: persistent objects held
// by globals of any translation unit may be made before them and deleted after them at exit.
col_list<storable>& live_objects() {
    static auto* objects = new col_list<storable>;
    return *objects;
}

// The first live object from the list's cursor that accept takes; the cursor is left on it.
template <class Accept>
storable* find_live(Accept accept) {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    col_list<storable>& objects = live_objects();
    col_list_node* node = find_from_cursor(objects, accept);
    if (!node) {
        return nullptr;
    }
    objects.current = node;
    return objects.data_of(node);
}

}  // namespace

const col_list<storable>& g_storable_objects() {
    return live_objects();
}

std::recursive_mutex& g_storable_mutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

storable::storable() : id(0), stored(1) {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    id = g_storable_next_id;
    g_storable_next_id = wrapping_add(g_storable_next_id, 1);
    live_node_ = live_objects().append(this);
}

storable::storable(const storable&) : storable() {}

storable::~storable() {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    live_objects().remove_node(live_node_);
}

storable* storable::clone() const {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());
    std::unique_ptr<storable_attr_list> attributes = write_attributes();
    storable* copy = storable_class::create(storable_class::find(get_class().name), 0);
    if (!copy) {
        return nullptr;
    }
    if (attributes) {
        copy->read_attributes(*attributes);
    }
    copy->resolve_pointers();
    copy->after_load();
    return copy;
}

storable* storable::find_by_id(int id) {
    std::lock_guard<std::recursive_mutex> lock(g_storable_mutex());  // the offset belongs to the read
    int wanted = shifted_id(id);
    return find_live([wanted](const storable* object) { return object->id == wanted; });
}

storable* storable::find_by_class(const storable_class* cls) {
    return find_live([cls](const storable* object) { return &object->get_class() == cls; });
}

storable* storable::find_by_class_name(const char* name) {
    return find_live([name](const storable* object) { return strcmp(object->get_class().name, name) == 0; });
}

int storable::resolve_pointer(storable** field) {
    *field = find_by_id(id_held_in(*field));
    return *field != nullptr;
}

storable* storable::pointer_holding_id(int id) {
    return reinterpret_cast<storable*>(static_cast<intptr_t>(id));
}

int storable::id_held_in(const storable* field) {
    return static_cast<int>(reinterpret_cast<intptr_t>(field));
}
