/*
 * Both entry points end in one libxml2 parser context, configured before xmlParseDocument runs;
 * the caller owns the returned tree.
 */
#include "jobs/xml_document.h"

#include "jobs/file_text.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <string>

XmlDocument parseXmlData(const char* data, size_t length, const char* fileName, bool quiet) {
    // The context takes its size as an int, so the cast below would garble a longer length.
    if (length > size_t(INT_MAX)) {
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(data, int(length));
    if (!context) {
        return nullptr;
    }
    const int quietOptions = quiet ? XML_PARSE_NOERROR | XML_PARSE_NOWARNING : 0;
    xmlCtxtUseOptions(context, XML_PARSE_NONET | quietOptions);
    context->options = XML_PARSE_NONET | quietOptions;  // adding options keeps the bits the defaults had set
    context->replaceEntities = 0;
    context->loadsubset = 0;
    context->validate = 0;
    // The name is duplicated because freeing the context also frees its input's name.
    if (fileName && context->input && !context->input->filename) {
        context->input->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST fileName));
    }
    xmlParseDocument(context);
    // The tree passes to document here, as freeing the context does not free it.
    XmlDocument document(context->myDoc);
    context->myDoc = nullptr;
    // A failed parse can leave a partial tree, which is freed so the caller gets null.
    if (!context->wellFormed) {
        document.reset();
    }
    xmlFreeParserCtxt(context);
    return document;
}

XmlDocument parseXmlDataFile(const char* path, bool quiet) {
    std::string text;
    if (!readFileText(path, text)) {
        return nullptr;
    }
    return parseXmlData(text.data(), text.size(), path, quiet);
}
