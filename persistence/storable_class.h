// The class registry: every persistent class registers one static storable_class record under the name
// that files give its objects, with a factory that makes an object with its defaults.
#pragma once

#include <cstdio>
#include <memory>

#include "persistence/col_list.h"

class storable;

using storable_factory = storable* (*)();

struct storable_class {
    const char* name;  // not copied: records and their names live as long as the program
    storable_factory factory;

    // Registration, before main. A reserved name ("STORABLE", "STORABLE-HEADER") or one registered
    // before is a programming error: "FATAL ERROR:" and "Duplicated storable CLASSNAME: '%s'" on
    // stderr and exit status 1.
    storable_class(const char* name, storable_factory factory);
    storable_class(const storable_class&) = delete;
    storable_class& operator=(const storable_class&) = delete;

    // The class with exactly this name (byte-wise), searched from the registry's cursor round once;
    // the cursor is left on it. Null when none.
    static const storable_class* find(const char* name);
    // A new object of the class. With id 0 it keeps the fresh id the constructor gave it; otherwise it
    // takes id + g_storable_id_offset and the next id moves past it. Null for a null class.
    static storable* create(const storable_class* cls, int id);
    // Byte-wise order of the names: -1, 0 or 1.
    static int compare(const storable_class* a, const storable_class* b);
    // Sorts the registry by name and writes "SUBCLASS '%s'" for each class.
    static void dump(FILE* stream);
    // The registered classes whose name begins with text, in a new list of the caller's.
    static std::unique_ptr<col_list<storable_class>> find_prefix(const char* text);
};

// Every registered class in registration order. Made at its first use, so registrations from static
// records of any translation unit find it whatever the order of static initialisation.
col_list<storable_class>& g_storable_classes();
