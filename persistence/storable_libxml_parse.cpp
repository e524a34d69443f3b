#include "persistence/storable_libxml_parse.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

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

}  // namespace

// The options take effect before the file is opened, so a path naming a network resource is refused.
xmlDocPtr storable_xml_parse_file(const char* path) {
    return parse(xmlCreateURLParserCtxt(path, parse_options()));
}

xmlDocPtr storable_xml_parse_memory(const char* buffer, int length) {
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(buffer, length);
    if (context) {
        xmlCtxtUseOptions(context, parse_options());
    }
    return parse(context);
}
