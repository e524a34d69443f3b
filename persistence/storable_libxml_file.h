// storable_libxml_file: storable documents saved to and parsed from a file.
//
// How the programs save and load their preferences and tables:
//
//   storable_libxml_file io(path);
//   io.write_object(&object);             // 1 on success
//   storable_libxml_file in(path);
//   storable* loaded = in.read_single();  // null on failure; check its class
//
// Saved to a path, the document is UTF-8 with an encoding declaration and gzip-compressed at level 6;
// reading takes compressed and plain files alike. Written to an open stream, it has no encoding
// declaration and is never compressed.
//
// The file is written in place: a save that fails leaves it as far as it got. Callers that must never
// leave a half-written file save to a temporary name and rename it.
#pragma once

#include <cstdio>
#include <string>

#include "persistence/storable_libxml.h"

class storable_libxml_file : public storable_libxml {
  public:
    std::string path;        // empty for a back end on a stream
    FILE* stream = nullptr;  // not owned; null for a back end on a path

    explicit storable_libxml_file(const char* path);
    // Writes to an already open stream. Reading through it fails (it has no path).
    explicit storable_libxml_file(FILE* stream);

    // Saves to stream, or else to path; state_error when libxml2 cannot. The document is freed.
    void close_write() override;
    // Parses path; state_error when it cannot be read or is no storable document.
    void open_read() override;
};
