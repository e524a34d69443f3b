// One attribute of a persistent object as it travels between the object and a file: a name, a type
// name, the value in that type's text form, and an optional index and subindex for array elements.
#pragma once

#include <string>
#include <utility>

struct storable_attr {
    std::string name;    // the attribute's key, for example a preference key
    std::string type;    // "bool", "double", "identifier", "int", "point3d", "pointer", "string" or a
                         // type name a file brought along, carried as it is
    std::string value;   // the value in the text form of its type
    int index;           // element number of an array attribute, -1 for none
    int subindex;        // second element number, -1 for none; meaningful only with an index
    int line = 0;        // the line of the file it was read from; 0 when it comes from no file
    bool found = false;  // a lookup of its list has found it (storable_attr_list::find)

    storable_attr(std::string name, std::string value, std::string type, int index = -1, int subindex = -1)
        : name(std::move(name)),
          type(std::move(type)),
          value(std::move(value)),
          index(index),
          subindex(subindex) {}

    void assign(const storable_attr& other) { *this = other; }
};
