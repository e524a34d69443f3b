// Persistent classes for the storable tests, registered like the programs' own classes.
#pragma once

#include "persistence/storable.h"

namespace testsupport {

// One field of every attribute type, and a record of what the load calls saw.
class test_node : public storable {
  public:
    static storable_class record;  // "storable-test-node"

    bool enabled = false;
    double length = 0;
    int tag = 0;  // an identifier
    int number = 0;
    point3d origin;
    storable* link = nullptr;
    char label[64] = "";

    int after_load_calls = 0;
    storable* link_at_after_load = nullptr;

    const storable_class& get_class() const override { return record; }
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    void read_attributes(storable_attr_list& attributes) override;
    void resolve_pointers() override { resolve_pointer(&link); }
    void after_load() override;
};

// An object whose constructor makes a persistent member, as owners of tables do.
class test_owner : public storable {
  public:
    static storable_class record;  // "storable-test-owner"

    test_node member;

    const storable_class& get_class() const override { return record; }
    std::unique_ptr<storable_attr_list> write_attributes() const override { return nullptr; }
    void read_attributes(storable_attr_list&) override {}
};

// A stand-in for an object of a class the program does not know, remembering the class it came as.
class test_placeholder : public storable {
  public:
    static storable_class record;  // "storable-test-placeholder"

    std::string original_class;

    const storable_class& get_class() const override { return record; }
    bool is_undefined() const override { return true; }
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    void read_attributes(storable_attr_list&) override {}
};

}  // namespace testsupport
