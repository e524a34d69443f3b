/*
 * Moves single values between record fields and a storable_attr_list, with overload resolution on
 * the field's C++ type choosing the attribute type. The putField overloads each hand over to one
 * of the list's add functions. The reading overloads go through takeChecked, which compares the
 * stored type name and converts into a temporary; doubles and points pass takeFinite on top, and
 * bounded ints a range test. A field is assigned only after its checks have passed, so a refused
 * attribute leaves the earlier value, such as a default, in place.
 */
#include "config/attribute_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "persistence/storable_escape.h"

namespace {

// A pointer to one of the list's typed getters, so that a single template can serve every
// attribute type.
template <class T>
using Getter = int (storable_attr_list::*)(const char*, T*, int, int);

// One attribute through the list's getter of its type. The getter converts whatever type the record
// has (after a warning); a record of another type is refused here, and so is a failed conversion.
template <class T>
bool takeChecked(storable_attr_list& list, const char* name, const char* type, Getter<T> get, T& value,
                 int index, int subindex) {
    const storable_attr* attr = list.find(name, index, subindex);
    if (!attr) {
        return false;
    }
    bool typeMatches = attr->type == type;
    T read{};
    // The getter stands first so that it runs, and can warn, even when the type is already known
    // to be wrong; swapping the operands would silence it.
    if ((list.*get)(name, &read, index, subindex) != 1 || !typeMatches) {
        return false;
    }
    value = read;
    return true;
}

bool isFinite(double value) {
    return std::isfinite(value);
}

bool isFinite(const point3d& value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

// takeChecked for the floating-point fields, refusing a value that is no finite number.
template <class T>
bool takeFinite(storable_attr_list& list, const char* name, const char* type, Getter<T> get, T& field,
                int index, int subindex) {
    T value = field;
    if (!takeChecked(list, name, type, get, value, index, subindex)) {
        return false;
    }
    if (!isFinite(value)) {
        // This second find cannot come back null: takeChecked has just found the same name, index
        // and subindex.
        fprintf(stderr, "warning: \"%s\" - value \"%s\" is no finite number\n", name,
                list.find(name, index, subindex)->value.c_str());
        return false;
    }
    field = value;
    return true;
}

}  // namespace

void copyText(char* buffer, size_t size, const char* text) {
    // Size must be at least 1, since size - 1 would wrap round at 0. A buffer of 8 takes at most 7
    // bytes, which leaves room for the terminator.
    size_t length = storable_text_cut(text, size - 1);
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

void putField(storable_attr_list& list, const char* name, bool value, int index, int subindex) {
    list.add_bool(name, value, index, subindex);
}

void putField(storable_attr_list& list, const char* name, int value, int index, int subindex) {
    list.add_int(name, value, index, subindex);
}

void putField(storable_attr_list& list, const char* name, unsigned char value, int index, int subindex) {
    list.add_int(name, value, index, subindex);
}

void putField(storable_attr_list& list, const char* name, double value, int index, int subindex) {
    list.add_double(name, value, index, subindex);
}

void putField(storable_attr_list& list, const char* name, const point3d& value, int index, int subindex) {
    list.add_point3d(name, value, index, subindex);
}

// Without this overload a character pointer would convert to bool and be stored as one.
void putField(storable_attr_list& list, const char* name, const char* value, int index, int subindex) {
    list.add_string(name, value, index, subindex);
}

void putField(storable_attr_list& list, const char* name, const std::optional<std::string>& value, int index,
              int subindex) {
    // An unset text leaves no attribute behind, so reading the list back keeps whatever the field
    // held before instead of clearing it.
    if (value) {
        list.add_string(name, value->c_str(), index, subindex);
    }
}

bool takeField(storable_attr_list& list, const char* name, bool& field, int index, int subindex) {
    return takeChecked(list, name, "bool", &storable_attr_list::get_bool, field, index, subindex);
}

bool takeField(storable_attr_list& list, const char* name, int& field, int index, int subindex) {
    return takeChecked(list, name, "int", &storable_attr_list::get_int, field, index, subindex);
}

bool takeField(storable_attr_list& list, const char* name, unsigned char& field, int index, int subindex) {
    int value = 0;
    // The int variable selects the int overload, so this is no recursion.
    if (!takeField(list, name, value, index, subindex)) {
        return false;
    }
    // Out-of-range ints wrap instead of being refused: 300 becomes 44 and -1 becomes 255.
    field = static_cast<unsigned char>(value & 0xFF);
    return true;
}

bool takeField(storable_attr_list& list, const char* name, double& field, int index, int subindex) {
    return takeFinite(list, name, "double", &storable_attr_list::get_double, field, index, subindex);
}

bool takeField(storable_attr_list& list, const char* name, point3d& field, int index, int subindex) {
    return takeFinite(list, name, "point3d", &storable_attr_list::get_point3d, field, index, subindex);
}

bool takeBounded(storable_attr_list& list, const char* name, int& field, int low, int high, int index,
                 int subindex) {
    int value = field;
    if (!takeField(list, name, value, index, subindex)) {
        return false;
    }
    // Both bounds are allowed values: with 1..6, a 6 is taken and a 7 refused.
    if (value < low || value > high) {
        fprintf(stderr, "warning: \"%s\" - value %d outside %d..%d\n", name, value, low, high);
        return false;
    }
    field = value;
    return true;
}

bool takeText(storable_attr_list& list, const char* name, char* buffer, size_t size, int index,
              int subindex) {
    const char* text = nullptr;
    if (!takeChecked(list, name, "string", &storable_attr_list::get_string, text, index, subindex)) {
        return false;
    }
    // The text is copied only once it has been accepted, so a refusal leaves the buffer untouched.
    copyText(buffer, size, text);
    return true;
}

bool takeField(storable_attr_list& list, const char* name, std::optional<std::string>& field, int index,
               int subindex) {
    const char* text = nullptr;
    if (!takeChecked(list, name, "string", &storable_attr_list::get_string, text, index, subindex)) {
        return false;
    }
    field = text;
    return true;
}
