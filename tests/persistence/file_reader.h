// A file back end that deletes whatever its read made, with the objects it read by their place.
#pragma once

#include "persistence/storable_libxml_file.h"
#include "tests/persistence/storable_test_classes.h"

#include <string>

struct file_reader : storable_libxml_file {
    explicit file_reader(const std::string& path) : storable_libxml_file(path.c_str()) {}
    ~file_reader() override { delete_objects(); }
    storable& object(int n) { return *objects.data_of(objects.node_at(n)); }
    testsupport::test_node& node(int n) { return static_cast<testsupport::test_node&>(object(n)); }
};
