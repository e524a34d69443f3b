/*
 * Registers three test classes and turns their fields into named attributes and back. Each static
 * record is constructed at program start with a factory that makes a default object, which a load
 * then fills through read_attributes. Names and types must agree between write_attributes and
 * read_attributes, or a field would not survive a save and load.
 */
#include "tests/persistence/storable_test_classes.h"

#include <cstdio>

namespace testsupport {

storable_class test_node::record("storable-test-node", [] { return static_cast<storable*>(new test_node); });
storable_class test_owner::record("storable-test-owner",
                                  [] { return static_cast<storable*>(new test_owner); });
storable_class test_placeholder::record("storable-test-placeholder",
                                        [] { return static_cast<storable*>(new test_placeholder); });

// The write test in storable_io_test.cpp compares the names in exactly this order. The tag goes in
// as an identifier, so a merging read shifts it, while number is left as it is.
std::unique_ptr<storable_attr_list> test_node::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    attributes->add_bool("enabled", enabled);
    attributes->add_double("length", length);
    attributes->add_identifier("tag", tag);
    attributes->add_int("number", number);
    attributes->add_point3d("origin", origin);
    attributes->add_pointer("link", link);
    attributes->add_string("label", label);
    return attributes;
}

void test_node::read_attributes(storable_attr_list& attributes) {
    attributes.get_bool("enabled", &enabled);
    attributes.get_double("length", &length);
    attributes.get_identifier("tag", &tag);
    attributes.get_int("number", &number);
    attributes.get_point3d("origin", &origin);
    attributes.get_pointer("link", &link);
    const char* text = nullptr;
    if (attributes.get_string("label", &text)) {
        // Keeps at most 63 characters and always terminates. Without the attribute, the label
        // stays as it was.
        snprintf(label, sizeof label, "%s", text);
    }
}

// Copies the link as it stands at the time of the call, which lets a test prove that pointers were
// resolved before after_load and not later.
void test_node::after_load() {
    ++after_load_calls;
    link_at_after_load = link;
}

std::unique_ptr<storable_attr_list> test_placeholder::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    attributes->add_int("kept", 1);
    attributes->add_string("original-class", original_class.c_str());
    return attributes;
}

}  // namespace testsupport
