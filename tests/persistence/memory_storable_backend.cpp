/*
 * Keeps a document as a vector of objects: writing appends to it, reading walks it with one cursor
 * for the object and one for its next attribute. The read calls report through the inherited state
 * whether attributes follow, the object is complete or the read failed.
 */
#include "tests/persistence/memory_storable_backend.h"

#include <cstdio>

namespace testsupport {

memory_object memory_header(int num_objects) {
    return {0, "STORABLE-HEADER", {storable_attr("num-objects", std::to_string(num_objects), "int")}};
}

void memory_storable_backend::open_write(col_list<storable>&) {
    document_.clear();
}

void memory_storable_backend::begin_object(int id, const char* class_name) {
    document_.push_back({id, class_name, {}});
}

void memory_storable_backend::write_attribute(const storable_attr& attr) {
    document_.back().attributes.push_back(attr);
}

void memory_storable_backend::open_read() {
    object_ = 0;
    if (document_.empty()) {
        state = state_error;
    }
}

void memory_storable_backend::next_object() {
    if (object_ >= document_.size()) {
        state = state_error;
        return;
    }
    const memory_object& object = document_[object_];
    object_id = object.id;
    snprintf(object_class, sizeof object_class, "%s", object.class_name.c_str());
    attribute_ = 0;
    state = object.attributes.empty() ? state_object_complete : state_in_attributes;
}

// Returns 1 while more attributes remain: of two, the first call gives 1 and the second 0, though
// both append one.
int memory_storable_backend::next_attribute() {
    const std::vector<storable_attr>& attrs = document_[object_].attributes;
    if (attribute_ < attrs.size()) {
        attributes.append(new storable_attr(attrs[attribute_++]));
    }
    if (attribute_ < attrs.size()) {
        return 1;
    }
    state = state_object_complete;
    return 0;
}

void memory_storable_backend::end_attributes() {
    // The object cursor moves here, not in next_object, which otherwise gives the same object
    // again.
    ++object_;
    state = state_object_complete;
}

}  // namespace testsupport
