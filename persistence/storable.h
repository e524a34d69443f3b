// storable: the base of every persistent object.
//
// Each object gets a process-wide id from its constructor and lives in one list of live objects
// until its destructor. Ids are what files store for an object and for pointers to it; while a file
// is read with merging, every id the file holds is shifted by g_storable_id_offset (the next id at
// the start of the read), so the objects read collide with no live object and their pointers still
// meet each other.
//
// Locking: one recursive process-wide mutex guards the object list, the registry, the id counters and
// the whole of every load and save (storable_io), which use them all. Recursive, because a
// constructor may make further persistent objects and a load makes objects while it holds the lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "persistence/col_list.h"
#include "persistence/storable_attr_list.h"
#include "persistence/storable_class.h"

// The id the next constructed object gets; starts at 1.
extern int g_storable_next_id;
// 0, except while a file is read with merging: then the next id at the start of that read.
extern int g_storable_id_offset;

class storable {
  public:
    int id;      // unique among live objects in normal use; written to files as the object's id
    int stored;  // 1: written by saves of object lists (set by the constructor)

    // Takes the next id and joins the list of live objects.
    storable();
    // A copy is a new object: it gets an id of its own and joins the list. Assignment copies nothing
    // of the identity either.
    storable(const storable& other);
    storable& operator=(const storable&) { return *this; }
    // Leaves the list of live objects.
    virtual ~storable();

    // The class's record, whose name is written to files.
    virtual const storable_class& get_class() const = 0;
    virtual bool is_root() const { return false; }
    // True only for a placeholder of a class that was not registered.
    virtual bool is_undefined() const { return false; }
    // A new object of the same class with a fresh id and the same attributes; pointers name the same
    // objects as this one's. Null when the class is not registered.
    virtual storable* clone() const;
    // The object's attributes, one adder per field (an array as one attribute per element, the element
    // number as index), or null.
    virtual std::unique_ptr<storable_attr_list> write_attributes() const = 0;
    // Sets the fields from the list with one getter per field; an absent attribute leaves its field.
    virtual void read_attributes(storable_attr_list& attributes) = 0;
    // Called on every object just read, while the read's id offset is in force: turn the ids held in
    // pointer fields into objects with resolve_pointer.
    virtual void resolve_pointers() {}
    // Called on every object just read once all pointers are resolved.
    virtual void after_load() {}

    // The live object whose id is id + g_storable_id_offset, searched from the list's cursor round
    // once; the cursor is left on it. Null when none.
    static storable* find_by_id(int id);
    // field holds an id (see storable_attr_list::get_pointer); replaces it by find_by_id of that id.
    // 1 when found, else 0 with the field null.
    static int resolve_pointer(storable** field);

    // How a pointer field holds an id between reading and resolving.
    static storable* pointer_holding_id(int id);
    static int id_held_in(const storable* field);
    // id + g_storable_id_offset. Ids come from files, so the sum wraps instead of overflowing.
    static int shifted_id(int id) { return wrapping_add(id, g_storable_id_offset); }
    static int wrapping_add(int a, int b) {
        return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
    }

    // Library maintenance, kept for completeness (the programs call none of them).
    // "Storable statistics" with the object count per class, the registry sorted by name.
    static void print_statistics(FILE* stream);
    // "Dumping %d objects:" and one "OBJECT %ld'%s'" line per object of the list.
    static void dump_objects(const col_list<storable>& list, FILE* stream);
    // Delete every live object (or those of one class); answer how many were deleted.
    static int delete_all();
    static int delete_all_of_class(const storable_class* cls);
    // The first live object, from the list's cursor, of a class record or class name; null when none.
    static storable* find_by_class(const storable_class* cls);
    static storable* find_by_class_name(const char* name);
    // The live objects of one class, in one list per thread that every call empties and refills.
    static col_list<storable>& objects_of_class(const storable_class* cls);
    // Ids 1, 2, ... in object-list order; the next id follows them.
    static void renumber();
    // The next id becomes the largest live id + 1, at least 1.
    static void update_next_id();

  private:
    // The object's node in the list of live objects, so that leaving the list costs no search
    // however many objects live.
    col_list_node* live_node_ = nullptr;
};

// Every live object, in order of construction. Read-only outside the library: each object holds its
// own node, so only the constructor and the destructor link and unlink nodes, and nothing moves an
// object to another node (as a sort of the list would).
const col_list<storable>& g_storable_objects();
// The library's lock (see above).
std::recursive_mutex& g_storable_mutex();
