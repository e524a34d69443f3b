// storable_io: header texts and writing.
#include "persistence/storable_io.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// Writing is a fixed sequence that a back end fills in through virtual calls: write counts the
// stored objects, opens the document, writes the header with that count, then the objects, and
// closes it. The state member carries failure between these steps, and each loop stops once it is
// state_error. The constructor copies the header texts below, so changing them later does not
// affect a storable_io that already exists.
const char* g_storable_header_application = "storable-no-name";
const char* g_storable_header_version = "0.0.0";
const char* g_storable_header_author = "unknown";
const char* g_storable_header_notice = "owner";

namespace {

using lock_guard = std::lock_guard<std::recursive_mutex>;

// Names this library in every header; readers ignore it.
constexpr const char* creator_class = "storable_io";

void copy_text(char (&target)[storable_io::text_size], const char* text) {
    snprintf(target, sizeof target, "%s", text);
}

// The local time as ctime writes it, for example "Sun Dec 13 12:30:53 2026", without the line feed.
void copy_current_time(char (&target)[storable_io::text_size]) {
    time_t now = time(nullptr);
    char text[64] = "";
    ctime_r(&now, text);
    // strcspn gives the full length when there is no line feed, so an empty text stays empty.
    text[strcspn(text, "\n")] = '\0';
    copy_text(target, text);
}

}  // namespace

storable_io::storable_io() : objects_left(0), state(state_idle), header_read(0), object_id(0) {
    copy_text(application, g_storable_header_application);
    copy_text(version, g_storable_header_version);
    copy_text(author, g_storable_header_author);
    copy_text(notice, g_storable_header_notice);
    copy_current_time(date_created);
    object_class[0] = '\0';
}

int storable_io::write(col_list<storable>& list) {
    lock_guard lock(g_storable_mutex());
    state = state_begun;
    header_read = 0;
    // Starts at 1 for the header itself: a list of three objects with two stored announces 3.
    objects_left = 1;
    col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        // This test must match the one in write_objects, because a read fails when fewer objects
        // follow than num-objects announces.
        objects_left += list.data_of(node)->stored != 0;
    }
    open_write(list);
    if (state == state_error) {
        return 0;
    }
    write_header();
    if (state == state_error) {
        return 0;
    }
    header_read = 1;
    write_objects(list);
    // Runs even when an object failed, with state still at state_error for the back end to see. It
    // can also fail itself, so state is tested only afterwards.
    close_write();
    if (state == state_error) {
        return 0;
    }
    state = state_idle;
    return 1;
}

void storable_io::write_header() {
    storable_attr_list header;
    header.add_int("num-objects", objects_left);
    header.add_string("creator-class", creator_class);
    header.add_string("application", application);
    header.add_string("version", version);
    header.add_string("author", author);
    header.add_string("copyright", notice);
    header.add_string("date-created", date_created);
    begin_object(0, "STORABLE-HEADER");
    col_list_node* node = header.first;
    for (int i = 0; i < header.count && state != state_error; ++i, node = node->next) {
        write_attribute(*header.data_of(node));
    }
    if (state != state_error) {
        end_object();
    }
}

void storable_io::write_objects(col_list<storable>& list) {
    // Starts at the cursor, not at first; count bounds the walk, which goes round past the end of
    // the list.
    col_list_node* node = list.current;
    for (int i = 0; i < list.count && state != state_error; ++i, node = node->next) {
        storable* object = list.data_of(node);
        if (object->stored) {
            write_one(object);
        }
    }
}

// A placeholder for an unregistered class is written under the class it was read as, which it keeps
// in its original-class attribute; that attribute itself is not written.
void storable_io::write_one(storable* object) {
    std::unique_ptr<storable_attr_list> attrs = object->write_attributes();
    std::string class_name = object->get_class().name;
    const char* original = nullptr;
    if (object->is_undefined() && attrs && attrs->get_string("original-class", &original)) {
        class_name = original;
        // The removal relies on get_string leaving the cursor on the record it found. class_name
        // already holds its own copy of the text, so the record can go.
        delete attrs->remove_node(attrs->current);
    }
    begin_object(object->id, class_name.c_str());
    if (attrs) {
        col_list_node* node = attrs->first;
        for (int i = 0; i < attrs->count && state != state_error; ++i, node = node->next) {
            write_attribute(*attrs->data_of(node));
        }
    }
    if (state != state_error) {
        end_object();
    }
}

int storable_io::write_object(storable* object) {
    col_list<storable> list;
    list.append(object);
    return write_raising_flag(object, list);
}

// Only the flag of object is raised; members whose stored flag is 0 are neither counted nor
// written.
int storable_io::write_with_members(storable* object, const col_list<storable>& members) {
    col_list<storable> list;
    list.append(object);
    list.append_list(members);
    return write_raising_flag(object, list);
}

int storable_io::write_raising_flag(storable* object, col_list<storable>& list) {
    int was_stored = object->stored;
    // Without this, an object with stored 0 would be skipped and the document would hold just the
    // header. The old value returns whether or not the write succeeds.
    object->stored = 1;
    int result = write(list);
    object->stored = was_stored;
    return result;
}
