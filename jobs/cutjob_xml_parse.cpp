// Cut jobs come from files the operator picks and from the production server, so the document is
// parsed as plain data: nothing is fetched from the network or any other file, no DTD is loaded, and
// entity references stay references instead of being substituted (libxml2's own limits on entity
// expansion and document size stay in force). The context is set up field by field as well, so a
// process-wide parser default set elsewhere cannot turn any of that back on.
#include "jobs/job.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// Null when the bytes are no well-formed XML (libxml2 reports why through its error handler, naming
// the file when there is one).
Document parseCutJob(const char* data, size_t length, const char* fileName) {
    if (length > size_t(INT_MAX)) {
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(data, int(length));
    if (!context) {
        return nullptr;
    }
    xmlCtxtUseOptions(context, XML_PARSE_NONET);
    context->options = XML_PARSE_NONET;  // adding options keeps the bits the defaults had set
    context->replaceEntities = 0;
    context->loadsubset = 0;
    context->validate = 0;
    if (fileName && context->input && !context->input->filename) {
        context->input->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST fileName));
    }
    xmlParseDocument(context);
    Document document(context->myDoc);
    context->myDoc = nullptr;
    if (!context->wellFormed) {
        document.reset();
    }
    xmlFreeParserCtxt(context);
    return document;
}

bool readParsed(Job& job, Document document) {
    if (!document) {
        return false;
    }
    job.readCutJobXml(document.get());
    return true;
}

}  // namespace

bool Job::readCutJobXmlBuffer(const char* data, size_t length) {
    return readParsed(*this, parseCutJob(data, length, nullptr));
}

// The bytes are read here rather than by libxml2, which would take the name for a URI.
bool Job::readCutJobXmlFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !file.bad() && readParsed(*this, parseCutJob(text.data(), text.size(), path));
}
