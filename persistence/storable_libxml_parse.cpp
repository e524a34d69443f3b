#include "persistence/storable_libxml_parse.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <unistd.h>
#include <zlib.h>

namespace {

xmlChar line_feed[] = "\n";

// "&nbsp;" as a line feed, inlined like the predefined entities (&lt; and the like), so it becomes
// character data and no entity reference is left in the tree.
xmlEntity make_line_break_entity() {
    xmlEntity entity{};
    entity.type = XML_ENTITY_DECL;
    entity.name = BAD_CAST "nbsp";
    entity.orig = line_feed;
    entity.content = line_feed;
    entity.length = 1;
    entity.etype = XML_INTERNAL_PREDEFINED_ENTITY;
    return entity;
}

// A document that declares an entity of that name keeps its own.
xmlEntityPtr get_entity(void* context, const xmlChar* name) {
    static xmlEntity line_break = make_line_break_entity();
    xmlEntityPtr declared = xmlSAX2GetEntity(context, name);
    if (!declared && xmlStrEqual(name, line_break.name)) {
        return &line_break;
    }
    return declared;
}

int parse_options() {
    return XML_PARSE_NONET | (xmlKeepBlanksDefaultValue ? 0 : XML_PARSE_NOBLANKS);
}

// Parses the input of context (options applied) and frees the context.
xmlDocPtr parse(xmlParserCtxtPtr context) {
    if (!context) {
        return nullptr;
    }
    context->sax->getEntity = get_entity;
    xmlParseDocument(context);
    xmlDocPtr document = context->myDoc;
    context->myDoc = nullptr;
    if (!context->wellFormed) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    xmlFreeParserCtxt(context);
    return document;
}

int read_compressed(void* file, char* buffer, int length) {
    return gzread(static_cast<gzFile>(file), buffer, unsigned(length));
}

int close_compressed(void* file) {
    return gzclose(static_cast<gzFile>(file)) == Z_OK ? 0 : -1;
}

}  // namespace

// The file is opened here and its bytes handed over: libxml2 would take the name for a URI and, when
// no file of that name exists, open the one its "%XX" escapes decode to.
xmlDocPtr storable_xml_parse_file(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    gzFile file = fd >= 0 ? gzdopen(fd, "rb") : nullptr;  // a plain file reads through unchanged
    if (!file) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlCreateIOParserCtxt(nullptr, nullptr, read_compressed, close_compressed,
                                                     file, XML_CHAR_ENCODING_NONE);
    if (!context) {
        gzclose(file);
        return nullptr;
    }
    xmlCtxtUseOptions(context, parse_options());
    if (context->input && !context->input->filename) {
        context->input->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST path));  // named in messages
    }
    return parse(context);
}

xmlDocPtr storable_xml_parse_memory(const char* buffer, int length) {
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(buffer, length);
    if (context) {
        xmlCtxtUseOptions(context, parse_options());
    }
    return parse(context);
}
