/*
 * Converts the fields of persistent objects to named text records and back. Adders turn a value
 * into text and append it through add; getters look the record up through find_as, which warns
 * about a differing type, and parse its text into the caller's field. Lookups share the list's
 * cursor: a successful find moves it, and copy_from starts from it. Object references travel as
 * ids, which get_identifier shifts at once and get_pointer leaves for storable::resolve_pointer to
 * shift and look up.
 */
#include "persistence/storable_attr_list.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "persistence/storable.h"
#include "persistence/storable_escape.h"
#include "persistence/storable_search.h"

namespace {

// A type name and the warning a getter of that type gives for a record of another type.
struct attr_type {
    const char* name;
    // A printf format taking two strings in this order: the attribute's name, then the type its
    // record holds.
    const char* warning;
};

const attr_type bool_type{"bool", "warning: \"%s\" - type \"%s\" instead of \"bool\"\n"};
const attr_type double_type{"double", "warning: \"%s\" - type \"%s\" instead of \"double\"\n"};
const attr_type identifier_type{"identifier", "warning: \"%s\" : \"%s\" should be \"identifier\"\n"};
const attr_type int_type{"int", "warning: \"%s\" has type \"%s\" instead of \"int\"\n"};
const attr_type point3d_type{"point3d", "warning: \"%s\" - type \"%s\" instead of \"point3d\"\n"};
const attr_type pointer_type{"pointer", "warning: \"%s\" - type \"%s\" instead of \"pointer\"\n"};
const attr_type string_type{"string", "warning: \"%s\" - type \"%s\" instead of \"string\"\n"};

// snprintf cuts the text at 127 characters; the callers here format one int, which needs at most
// 11.
template <class... Args>
std::string format(const char* form, Args... args) {
    char text[128];
    snprintf(text, sizeof text, form, args...);
    return text;
}

// The record the getter of a type reads, with a warning when it is of another type.
const storable_attr* find_as(storable_attr_list& list, const attr_type& type, const char* name, int index,
                             int subindex) {
    const storable_attr* attr = list.find(name, index, subindex);
    if (attr && attr->type != type.name) {
        fprintf(stderr, type.warning, name, attr->type.c_str());
    }
    return attr;
}

}  // namespace

// The record is allocated here and belongs to the list, which deletes it in free_all.
void storable_attr_list::add(const char* name, std::string value, const char* type, int index, int subindex) {
    append(new storable_attr(name, std::move(value), type, index, subindex));
}

void storable_attr_list::add_bool(const char* name, bool value, int index, int subindex) {
    add(name, value ? "True" : "False", bool_type.name, index, subindex);
}

void storable_attr_list::add_double(const char* name, double value, int index, int subindex) {
    // "%lf" of a huge double runs past any fixed buffer; the string form has no limit.
    add(name, std::to_string(value), double_type.name, index, subindex);
}

void storable_attr_list::add_identifier(const char* name, int value, int index, int subindex) {
    add(name, format("%d", value), identifier_type.name, index, subindex);
}

void storable_attr_list::add_int(const char* name, int value, int index, int subindex) {
    add(name, format("%d", value), int_type.name, index, subindex);
}

void storable_attr_list::add_point3d(const char* name, const point3d& value, int index, int subindex) {
    // The point 1, 2.5, 0 becomes "(1.000000,2.500000,0.000000)". std::to_string writes six
    // decimals, so finer digits do not survive a save.
    std::string text =
        "(" + std::to_string(value.x) + "," + std::to_string(value.y) + "," + std::to_string(value.z) + ")";
    add(name, std::move(text), point3d_type.name, index, subindex);
}

void storable_attr_list::add_pointer(const char* name, const storable* value, int index, int subindex) {
    add(name, format("%d", value ? value->id : 0), pointer_type.name, index, subindex);
}

void storable_attr_list::add_string(const char* name, const char* value, int index, int subindex) {
    add(name, storable_escape(value), string_type.name, index, subindex);
}

storable_attr* storable_attr_list::find(const char* name, int index, int subindex) {
    // Noted before the search, so that a name counts as asked for even when no record matches;
    // was_asked depends on this to tell a wrong index from an unknown name.
    asked.insert(name);
    // All three parts of the key must match. If two records share a key, the one met first from
    // the cursor is taken.
    col_list_node* node = find_from_cursor(*this, [&](const storable_attr* attr) {
        return attr->index == index && attr->subindex == subindex && attr->name == name;
    });
    if (!node) {
        return nullptr;
    }
    // A miss returns before this point, so an absent attribute does not cost the next lookup its
    // place.
    current = node;
    data_of(node)->found = true;
    return data_of(node);
}

// Text other than "True" in some letter case reads as false, so "1" and an empty value both give
// false with a return of 1.
int storable_attr_list::get_bool(const char* name, bool* target, int index, int subindex) {
    const storable_attr* attr = find_as(*this, bool_type, name, index, subindex);
    if (!attr) {
        return 0;
    }
    *target = strcasecmp(attr->value.c_str(), "True") == 0;
    return 1;
}

// strtod stops at the first character that does not fit, so "2.5mm" gives 2.5; text with no
// leading number gives 0, still with a return of 1.
int storable_attr_list::get_double(const char* name, double* target, int index, int subindex) {
    const storable_attr* attr = find_as(*this, double_type, name, index, subindex);
    if (!attr) {
        return 0;
    }
    *target = strtod(attr->value.c_str(), nullptr);
    return 1;
}

// The offset in force during the read is added here: a stored 7 with an offset of 100 gives 107.
int storable_attr_list::get_identifier(const char* name, int* target, int index, int subindex) {
    const storable_attr* attr = find_as(*this, identifier_type, name, index, subindex);
    if (!attr) {
        return 0;
    }
    *target = storable::shifted_id(atoi(attr->value.c_str()));
    return 1;
}

// A record of type double is converted too, but atoi stops at the point, so "3.9" gives 3.
int storable_attr_list::get_int(const char* name, int* target, int index, int subindex) {
    const storable_attr* attr = find_as(*this, int_type, name, index, subindex);
    if (!attr) {
        return 0;
    }
    *target = atoi(attr->value.c_str());
    return 1;
}

int storable_attr_list::get_point3d(const char* name, point3d* target, int index, int subindex) {
    const storable_attr* attr = find_as(*this, point3d_type, name, index, subindex);
    if (!attr) {
        return 0;
    }
    // Each %*c skips one character and is not counted, so three conversions mean success. In
    // "(1.0,2.0,3.0)" the skipped ones are the bracket and the two commas; the closing bracket is
    // not read. A blank before the opening bracket would be skipped in its place and make the
    // first number fail.
    if (sscanf(attr->value.c_str(), "%*c%lf%*c%lf%*c%lf", &target->x, &target->y, &target->z) != 3) {
        fprintf(stderr, "Error parsing point3d: wrong format '%s' !\n", attr->value.c_str());
        return 0;
    }
    return 1;
}

// The id is stored without the offset, because resolve_pointer adds it through find_by_id; adding
// it here too would shift it twice. Until then the field is a number in pointer form and must not
// be dereferenced.
int storable_attr_list::get_pointer(const char* name, storable** target, int index, int subindex) {
    const storable_attr* attr = find_as(*this, pointer_type, name, index, subindex);
    if (!attr) {
        return 0;
    }
    *target = storable::pointer_holding_id(atoi(attr->value.c_str()));
    return 1;
}

int storable_attr_list::get_string(const char* name, const char** target, int index, int subindex) {
    const storable_attr* attr = find_as(*this, string_type, name, index, subindex);
    if (!attr) {
        return 0;
    }
    *target = storable_unescape(attr->value.c_str());
    return 1;
}

void storable_attr_list::free_all() {
    // The loop relies on remove_node to unlink the node, move first on and hand back the record,
    // which is then deleted.
    while (first) {
        delete remove_node(first);
    }
    asked.clear();
}

void storable_attr_list::copy_from(const storable_attr_list& other) {
    // Copying a list to itself must stop here, since free_all would delete the records about to be
    // copied.
    if (&other == this) {
        return;
    }
    free_all();
    // The nodes form a ring, so the walk is bounded by count and not by a null next. With records
    // A, B, C and the cursor on B, the copy holds B, C, A.
    col_list_node* node = other.current;
    for (int i = 0; i < other.count; ++i, node = node->next) {
        // The copy takes over the whole record, including its line number and found mark, while
        // the names asked for stay behind with other.
        append(new storable_attr(*data_of(node)));
    }
}
