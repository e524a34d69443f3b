#include "tests/app/stored_point.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <functional>

namespace qortest {
namespace {

// A node's attribute as a number; 0 when it has none.
double numberOf(xmlNodePtr node, const char* attribute) {
    xmlChar* text = xmlGetProp(node, BAD_CAST attribute);
    const double value = text ? atof(reinterpret_cast<char*>(text)) : 0;
    xmlFree(text);
    return value;
}

// Whether the node holds the attribute name, element index (-1: one without an index).
bool holds(xmlNodePtr node, const char* name, int index) {
    xmlChar* key = xmlGetProp(node, BAD_CAST "name");
    xmlChar* at = xmlGetProp(node, BAD_CAST "index");
    const bool found = key && xmlStrcmp(key, BAD_CAST name) == 0 &&
                       (at ? atoi(reinterpret_cast<char*>(at)) == index : index < 0);
    xmlFree(key);
    xmlFree(at);
    return found;
}

// Calls read with the first node of the file that holds the attribute; false when none does.
bool readStored(const std::string& path, const char* name, int index,
                const std::function<void(xmlNodePtr)>& read) {
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    bool found = false;
    for (xmlNodePtr object = document ? xmlDocGetRootElement(document)->children : nullptr; object && !found;
         object = object->next) {
        for (xmlNodePtr node = object->children; node && !found; node = node->next) {
            if (holds(node, name, index)) {
                read(node);
                found = true;
            }
        }
    }
    if (document) {
        xmlFreeDoc(document);
    }
    return found;
}

}  // namespace

bool storedPoint(const std::string& path, const char* name, double& x, double& y) {
    return readStored(path, name, -1, [&](xmlNodePtr node) {
        x = numberOf(node, "x");
        y = numberOf(node, "y");
    });
}

bool storedNumber(const std::string& path, const char* name, int index, double& value) {
    return readStored(path, name, index, [&](xmlNodePtr node) {
        xmlChar* text = xmlNodeGetContent(node);
        value = text ? atof(reinterpret_cast<char*>(text)) : 0;
        xmlFree(text);
    });
}

}  // namespace qortest
