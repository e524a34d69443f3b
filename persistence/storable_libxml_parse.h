// Parsing storable documents with libxml2.
//
// Network access is off, and the keep-blanks default of the calling thread applies (as it did for
// libxml2's plain file parser). "&nbsp;" reads as a line feed: writers of the past left it in files
// as an entity reference that no document declares, and such files would otherwise not read at all.
#pragma once

#include <libxml/tree.h>

// A file, plain or gzip-compressed, opened by exactly the name given; null when it cannot be opened
// (silently) or holds no well-formed XML (libxml2 reports why through its error handler).
xmlDocPtr storable_xml_parse_file(const char* path);
// length bytes of buffer; null as above.
xmlDocPtr storable_xml_parse_memory(const char* buffer, int length);
