// VPropertyTable: the ordered list of property names that lines refer to by position.
//
// A line keeps only positions (see VPolyline::props); the model that owns the lines holds the table
// those positions refer to. Several holders may share one table: each raises use_count itself and
// gives its reference back with releaseRef, and the last release deletes the table. Names are
// compared byte for byte, so case matters. Stored as class "property-table".
#pragma once

#include "persistence/col_list.h"
#include "persistence/storable.h"

class VPropertyTable : public storable {
  public:
    static storable_class record;  // "property-table"

    col_list<char> names;  // owned copies, in table order; position 0 is the first
    int use_count = 0;     // holders; not stored

    VPropertyTable() = default;
    ~VPropertyTable() override;
    VPropertyTable(const VPropertyTable&) = delete;
    VPropertyTable& operator=(const VPropertyTable&) = delete;

    // The storable factory: an empty table with a count of 0.
    static storable* create();

    // Appends a copy of name, present or not; nothing for null.
    void add(const char* name);
    // The position of the first name equal to name, appending a copy when there is none; -1 for null.
    int findOrAdd(const char* name);
    // The name at position modulo the number of names (0 or less gives the first); null when empty.
    const char* nameAt(int position) const;
    // findOrAdd of each of other's names in its order.
    void merge(const VPropertyTable& other);
    // This table's names become copies of other's; use_count stays.
    VPropertyTable& assign(const VPropertyTable& other);
    // Gives back one counted reference; the table deletes itself when none is left.
    void releaseRef();

    const storable_class& get_class() const override;
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    // Appends the stored names after those already held.
    void read_attributes(storable_attr_list& attributes) override;

  private:
    void clearNames();
};
