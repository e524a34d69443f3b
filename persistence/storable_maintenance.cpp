// Library maintenance over the live objects and the registry: statistics, dumps, bulk deletion and
// renumbering. The programs call none of these; they are kept as part of the library's interface.
#include <algorithm>

#include "persistence/storable.h"

namespace {

using lock_guard = std::lock_guard<std::recursive_mutex>;

// Compares the address of the class descriptor, so an object whose get_class() returns a derived
// class's descriptor does not match. The class comes as void* to fit the predicate that select
// takes.
int is_of_class(const storable* object, void* cls) {
    return &object->get_class() == cls;
}

}  // namespace

void storable::print_statistics(FILE* stream) {
    lock_guard lock(g_storable_mutex());
    col_list<storable_class>& classes = g_storable_classes();
    classes.sort(storable_class::compare);
    fprintf(stream, "\nStorable statistics:\n");
    fprintf(stream, "  Total number of objects: %d\n", g_storable_objects().count);
    fprintf(stream, "  Number of subclasses: %d\n", classes.count);
    col_list_node* node = classes.first;
    for (int i = 0; i < classes.count; ++i, node = node->next) {
        const storable_class* cls = classes.data_of(node);
        // objects_of_class locks the same mutex again, which works only because it is recursive.
        fprintf(stream, "    %6d objects from class '%s'.\n", objects_of_class(cls).count, cls->name);
    }
    fprintf(stream, "\n");
}

// Takes no lock itself: the caller must keep the list and its objects unchanged during the dump.
void storable::dump_objects(const col_list<storable>& list, FILE* stream) {
    fprintf(stream, "Dumping %d objects:\n", list.count);
    col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        const storable* object = list.data_of(node);
        fprintf(stream, "OBJECT %d'%s'\n", object->id, object->get_class().name);
    }
    fprintf(stream, "\n");
}

// A destructor may delete further objects it owns, so each round starts again from the live list.
int storable::delete_all() {
    lock_guard lock(g_storable_mutex());
    int deleted = 0;
    // The count is of rounds, not of objects: when deleting one object also deletes another that
    // it owns, both go in one round and add 1. The loop ends only because a deleted object leaves
    // the live list.
    for (; g_storable_objects().first; ++deleted) {
        delete g_storable_objects().data_of(g_storable_objects().first);
    }
    return deleted;
}

int storable::delete_all_of_class(const storable_class* cls) {
    lock_guard lock(g_storable_mutex());
    int deleted = 0;
    // Searches afresh after each delete, so no list node is held across a destructor that may
    // remove others.
    for (storable* object; (object = find_by_class(cls)); ++deleted) {
        delete object;
    }
    return deleted;
}

col_list<storable>& storable::objects_of_class(const storable_class* cls) {
    lock_guard lock(g_storable_mutex());
    return g_storable_objects().select(const_cast<storable_class*>(cls), is_of_class);
}

// Ids follow list order: objects with ids 7, 3 and 9 become 1, 2 and 3, and the next id is 4. An
// id noted elsewhere before the call may then name another object.
void storable::renumber() {
    lock_guard lock(g_storable_mutex());
    const col_list<storable>& objects = g_storable_objects();
    col_list_node* node = objects.first;
    for (int i = 0; i < objects.count; ++i, node = node->next) {
        objects.data_of(node)->id = i + 1;
    }
    g_storable_next_id = objects.count + 1;
}

void storable::update_next_id() {
    lock_guard lock(g_storable_mutex());
    // Starting from 0 makes the next id 1 when no object is alive; ids 2, 9 and 5 give 10, and
    // gaps are not refilled.
    int largest = 0;
    const col_list<storable>& objects = g_storable_objects();
    col_list_node* node = objects.first;
    for (int i = 0; i < objects.count; ++i, node = node->next) {
        largest = std::max(largest, objects.data_of(node)->id);
    }
    g_storable_next_id = largest + 1;
}
