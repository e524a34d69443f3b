// An in-memory document for storable_io: writing fills it, reading walks it. Lets tests build any
// document (bad headers, wrong counts, unknown classes) without a file form in between.
#pragma once

#include <string>
#include <vector>

#include "persistence/storable_io.h"

namespace testsupport {

struct memory_object {
    int id;
    std::string class_name;
    std::vector<storable_attr> attributes;
};

using memory_document = std::vector<memory_object>;

// The header object announcing num_objects objects, itself included.
memory_object memory_header(int num_objects);

class memory_storable_backend : public storable_io {
  public:
    // Reads from and writes to document, which must outlive the back end.
    explicit memory_storable_backend(memory_document& document) : document_(document) {}

    void open_write(col_list<storable>& list) override;
    void begin_object(int id, const char* class_name) override;
    void write_attribute(const storable_attr& attr) override;
    void end_object() override {}
    void close_write() override {}

    // An empty document fails like a file that cannot be parsed.
    void open_read() override;
    // No object left fails like a missing object element.
    void next_object() override;
    int next_attribute() override;
    void end_attributes() override;
    void close_read() override {}

  private:
    memory_document& document_;
    size_t object_ = 0;     // the object being read
    size_t attribute_ = 0;  // its next attribute
};

}  // namespace testsupport
