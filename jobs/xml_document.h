// XML documents from outside (cut jobs, the DXF filter's output) parsed as plain data: nothing is
// fetched from the network or any other file, no DTD is loaded, and entity references stay
// references instead of being substituted (libxml2's own limits on entity expansion and document size
// stay in force). The context is set up field by field as well, so a process-wide parser default set
// elsewhere cannot turn any of that back on.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <memory>

struct XmlDocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentFree>;

// Null when the bytes are no well-formed XML. libxml2 reports why through its error handler, naming
// the file when there is one, unless quiet.
XmlDocument parseXmlData(const char* data, size_t length, const char* fileName, bool quiet = false);
// The file's bytes are read here rather than by libxml2, which would take the name for a URI. Null
// when the file cannot be read or holds no well-formed XML.
XmlDocument parseXmlDataFile(const char* path, bool quiet = false);
