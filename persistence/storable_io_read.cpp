// storable_io: reading.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "persistence/storable_escape.h"
#include "persistence/storable_io.h"
#include "platform/program_log.h"

namespace {

using lock_guard = std::lock_guard<std::recursive_mutex>;

// The class that an object of an unregistered class is read as, when a program registers one.
constexpr const char* undefined_class = "STORABLE::UNDEFINED";

// A record's key as the program log names it: its name with the index and subindex it carries.
std::string key_text(const storable_attr& attr) {
    std::string text = "\"" + attr.name + "\"";
    if (attr.index >= 0) {
        text += " index " + std::to_string(attr.index);
    }
    if (attr.subindex >= 0) {
        text += " subindex " + std::to_string(attr.subindex);
    }
    return text;
}

template <class Action>
void for_each_object(col_list<storable>& objects, Action action) {
    col_list_node* node = objects.first;
    for (int i = 0; i < objects.count; ++i, node = node->next) {
        action(objects.data_of(node));
    }
}

}  // namespace

int storable_io::read(bool merge) {
    lock_guard lock(g_storable_mutex());
    objects.clear();
    state = state_begun;
    header_read = 0;
    objects_left = 0;
    open_read();
    if (state == state_error) {
        return 0;
    }
    if (merge) {
        g_storable_id_offset = g_storable_next_id;
    }
    read_objects();
    if (state != state_all_read || objects_left != 0) {
        state = state_error;
    }
    close_read();
    // Objects made before a failure stay alive, so they are completed all the same.
    for_each_object(objects, [](storable* object) { object->resolve_pointers(); });
    if (merge) {
        g_storable_id_offset = 0;
    }
    for_each_object(objects, [](storable* object) { object->after_load(); });
    if (state == state_error) {
        return 0;
    }
    state = state_idle;
    return 1;
}

void storable_io::read_objects() {
    state = state_expect_object;
    while (state != state_error && state != state_all_read) {
        if (state == state_expect_object) {
            object_id = 0;
            object_class[0] = '\0';
            attributes.free_all();
            next_object();
            continue;
        }
        while (state == state_in_attributes && next_attribute()) {
        }
        if (state != state_object_complete) {
            state = state_error;  // a back end that neither finished the object nor failed
            continue;
        }
        end_attributes();
        keep_last_copies();
        if (header_read) {
            make_object();
        } else {
            read_header();
        }
    }
}

// The first object must be the header; a document that does not start with one is no storable
// document, and is refused without a word.
void storable_io::read_header() {
    int announced = 0;
    if (object_id != 0 || strcmp(object_class, "STORABLE-HEADER") != 0 ||
        !attributes.get_int("num-objects", &announced)) {
        state = state_error;
        return;
    }
    struct header_text {
        const char* name;
        char* target;
    };
    const header_text texts[] = {{"application", application},
                                 {"version", version},
                                 {"author", author},
                                 {"copyright", notice},
                                 {"date-created", date_created}};
    for (const header_text& text : texts) {
        const char* value = nullptr;
        if (attributes.get_string(text.name, &value)) {
            snprintf(text.target, text_size, "%.*s", int(storable_text_cut(value, text_size - 1)), value);
        }
    }
    attributes.free_all();
    header_read = 1;
    // The header counts itself. A count of 0 or less leaves -1, which fails the read at its end
    // (and keeps a hostile count from overflowing).
    objects_left = std::max(announced, 0) - 1;
    state = objects_left <= 0 ? state_all_read : state_expect_object;
}

// An object with id 0 or without a class name is skipped, and one whose class cannot be made is
// dropped; either way it counts against the header's announcement.
void storable_io::make_object() {
    if (object_id != 0 && object_class[0] != '\0') {
        storable* object = storable_class::create(storable_class::find(object_class), object_id);
        if (!object) {
            object = storable_class::create(storable_class::find(undefined_class), object_id);
            if (object) {
                attributes.add_string("original-class", object_class);
            } else {
                fprintf(stderr, "STORABLE CRITICAL ERROR: Class %s not found!", undefined_class);
            }
        }
        if (object) {
            object->read_attributes(attributes);
            report_keys_not_taken();
            objects.append(object);
        }
    }
    --objects_left;
    state = objects_left <= 0 ? state_all_read : state_expect_object;
    attributes.free_all();
}

// A key a file holds twice (a line appended by hand to change a setting) is read as its last copy.
// Left in the list, either copy could be read: lookups start where the last one ended. The last copy
// takes the first one's place, so the object still reads the list in its order.
void storable_io::keep_last_copies() {
    std::map<std::tuple<std::string, int, int>, storable_attr*> kept;
    col_list_node* node = attributes.first;
    for (int i = attributes.count; i > 0; --i) {
        col_list_node* next = node->next;
        storable_attr* attr = attributes.data_of(node);
        auto [place, first_copy] = kept.try_emplace({attr->name, attr->index, attr->subindex}, attr);
        if (!first_copy) {
            fprintf(g_log_file,
                    "Warning: key %s of object %d (%s) repeated in line %d: the last copy is read\n",
                    key_text(*attr).c_str(), object_id, object_class, attr->line);
            place->second->assign(*attr);
            delete attributes.remove_node(node);
        }
        node = next;
    }
}

// A record the object left unread although it asked for the name has an index or subindex the key
// does not take (an index on a single setting, an element past an array's end). It stays unread.
void storable_io::report_keys_not_taken() {
    col_list_node* node = attributes.first;
    for (int i = 0; i < attributes.count; ++i, node = node->next) {
        const storable_attr& attr = *attributes.data_of(node);
        if (!attr.found && attributes.was_asked(attr.name)) {
            fprintf(g_log_file,
                    "Warning: key %s of object %d (%s) in line %d is not read: the key takes no such index\n",
                    key_text(attr).c_str(), object_id, object_class, attr.line);
        }
    }
}

storable* storable_io::read_single() {
    lock_guard lock(g_storable_mutex());
    if (read(true) && objects.count == 1) {
        return objects.data_of(objects.first);
    }
    delete_objects();
    return nullptr;
}

storable* storable_io::read_root() {
    lock_guard lock(g_storable_mutex());
    read(true);
    col_list_node* node = objects.first;
    for (int i = 0; i < objects.count; ++i, node = node->next) {
        if (objects.data_of(node)->is_root()) {
            return objects.data_of(node);
        }
    }
    return nullptr;
}

void storable_io::delete_objects() {
    while (objects.first) {
        delete objects.remove_node(objects.first);
    }
}
