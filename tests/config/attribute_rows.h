// Attribute lists as plain rows, so tests can build lists to read and compare lists written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "persistence/storable_attr_list.h"

struct AttributeRow {
    std::string name;
    std::string type;
    std::string value;
    // An index left out of an initialiser stays -1, so {"tct_fill", "bool", "False", 19} equals
    // only a row whose subindex is -1.
    int index = -1;
    int subindex = -1;

    bool operator==(const AttributeRow& other) const {
        return name == other.name && type == other.type && value == other.value && index == other.index &&
               subindex == other.subindex;
    }
};

inline std::ostream& operator<<(std::ostream& out, const AttributeRow& row) {
    return out << row.name << "[" << row.index << "," << row.subindex << "] " << row.type << " '" << row.value
               << "'";
}

inline std::vector<AttributeRow> rowsOf(const storable_attr_list& list) {
    std::vector<AttributeRow> rows;
    const col_list_node* node = list.first;
    // The count ends the walk, not a null link, so an empty list gives no rows and its first
    // pointer is never followed.
    for (int k = 0; k < list.count; ++k, node = node->next) {
        const storable_attr* attr = storable_attr_list::data_of(node);
        // The texts are copied into strings, so the rows stay valid after the list is gone.
        rows.push_back({attr->name, attr->type, attr->value, attr->index, attr->subindex});
    }
    return rows;
}

inline void appendRows(storable_attr_list& list, const std::vector<AttributeRow>& rows) {
    for (const AttributeRow& row : rows) {
        // The constructor takes the value before the type, the reverse of the row's order; swapped
        // strings would still compile.
        list.append(new storable_attr(row.name, row.value, row.type, row.index, row.subindex));
    }
}
