#include "tests/app/stored_point.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>

namespace qortest {

bool storedPoint(const std::string& path, const char* name, double& x, double& y) {
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    bool found = false;
    for (xmlNodePtr object = document ? xmlDocGetRootElement(document)->children : nullptr; object && !found;
         object = object->next) {
        for (xmlNodePtr node = object->children; node && !found; node = node->next) {
            xmlChar* key = xmlGetProp(node, BAD_CAST "name");
            if (key && xmlStrcmp(key, BAD_CAST name) == 0) {
                xmlChar* px = xmlGetProp(node, BAD_CAST "x");
                xmlChar* py = xmlGetProp(node, BAD_CAST "y");
                x = px ? atof(reinterpret_cast<char*>(px)) : 0;
                y = py ? atof(reinterpret_cast<char*>(py)) : 0;
                found = true;
                xmlFree(px);
                xmlFree(py);
            }
            xmlFree(key);
        }
    }
    if (document) {
        xmlFreeDoc(document);
    }
    return found;
}

}  // namespace qortest
