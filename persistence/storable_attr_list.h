// The flat list of typed attributes through which a persistent object is written and read.
//
// storable::write_attributes fills one with an adder per field (in the order the file will hold them),
// storable::read_attributes takes each field back with the matching getter. The list owns its records.
//
// Text forms: bool "True"/"False" (read back true for "True" in any letter case); double "%lf";
// identifier and int "%d"; point3d "(%lf,%lf,%lf)", read as three numbers each after one separator
// character; pointer the target's id, "0" for none; string escaped as in storable_escape.h.
#pragma once

#include <string>
#include <unordered_set>

#include "persistence/col_list.h"
#include "persistence/point3d.h"
#include "persistence/storable_attr.h"

class storable;

class storable_attr_list : public col_list<storable_attr> {
  public:
    storable_attr_list() = default;
    ~storable_attr_list() { free_all(); }
    storable_attr_list(const storable_attr_list&) = delete;
    storable_attr_list& operator=(const storable_attr_list&) = delete;

    // Adders append one record of their type.
    void add_bool(const char* name, bool value, int index = -1, int subindex = -1);
    void add_double(const char* name, double value, int index = -1, int subindex = -1);
    void add_identifier(const char* name, int value, int index = -1, int subindex = -1);
    void add_int(const char* name, int value, int index = -1, int subindex = -1);
    void add_point3d(const char* name, const point3d& value, int index = -1, int subindex = -1);
    // Writes the target's id ("0" for none).
    void add_pointer(const char* name, const storable* value, int index = -1, int subindex = -1);
    // Escaping stops after the character that takes the value past 4096 bytes (storable_escape.h).
    void add_string(const char* name, const char* value, int index = -1, int subindex = -1);

    // The record with exactly this name, index and subindex, searched from the cursor round the ring
    // once; the cursor is left on it, so reading in the order of writing costs a step per lookup.
    // The record is marked found, and the name is remembered as asked for (see was_asked).
    storable_attr* find(const char* name, int index = -1, int subindex = -1);
    // Whether a lookup since the last free_all asked for this name, under any index and subindex. A
    // record never found whose name was asked for carries an index its reader does not take.
    bool was_asked(const std::string& name) const { return asked.count(name) != 0; }

    // Getters: no record -> 0 and the target untouched. Otherwise a warning on stderr when the stored
    // type differs (the value is converted all the same), the converted value in the target, 1.
    int get_bool(const char* name, bool* target, int index = -1, int subindex = -1);
    int get_double(const char* name, double* target, int index = -1, int subindex = -1);
    // The stored id plus g_storable_id_offset.
    int get_identifier(const char* name, int* target, int index = -1, int subindex = -1);
    int get_int(const char* name, int* target, int index = -1, int subindex = -1);
    // 0 with "Error parsing point3d: wrong format '%s' !" when three numbers cannot be read; the
    // coordinates read before the failure are stored.
    int get_point3d(const char* name, point3d* target, int index = -1, int subindex = -1);
    // Stores the id itself in the field; storable::resolve_pointer later turns it into the object.
    int get_pointer(const char* name, storable** target, int index = -1, int subindex = -1);
    // The target points to the unescaped text in a buffer of the calling thread, valid until that
    // thread's next get_string; copy it at once.
    int get_string(const char* name, const char** target, int index = -1, int subindex = -1);

    // Deletes every record, empties the list and forgets the names asked for.
    void free_all();
    // free_all, then a copy of each of other's records, taken round other from its cursor.
    void copy_from(const storable_attr_list& other);

  private:
    std::unordered_set<std::string> asked;  // the names lookups asked for since the last free_all

    void add(const char* name, std::string value, const char* type, int index, int subindex);
};
