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
// leave a half-written file save to a temporary file (mkstemp) through its descriptor, flush it and
// rename it.
//
// The path is opened by this class, never handed to libxml2 for writing: libxml2 takes a name for a
// URI and decodes "%XX" in it, so a document for "my%20profile.qcp" would land in "my profile.qcp".
#pragma once

#include <cstdio>
#include <string>

#include "persistence/storable_libxml.h"

class storable_libxml_file : public storable_libxml {
  public:
    std::string path;        // empty for a back end on a stream or descriptor
    FILE* stream = nullptr;  // not owned; null for a back end on a path
    int descriptor = -1;     // not owned; -1 unless made on a descriptor

    explicit storable_libxml_file(const char* path);
    // Writes to an already open stream. Reading through it fails (it has no path).
    explicit storable_libxml_file(FILE* stream);
    // Saves to an open file descriptor exactly as to a path (declared UTF-8, compressed), from its
    // current offset; the descriptor stays open. Reading through it fails.
    explicit storable_libxml_file(int descriptor);

    // Saves to stream, descriptor or path; state_error when anything of the document could not be
    // written. The document is freed.
    void close_write() override;
    // Parses path; state_error when it cannot be read or is no storable document.
    void open_read() override;
};
