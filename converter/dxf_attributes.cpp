/*
 * Reads attributes and child elements of a libxml2 tree, giving plain fallback values where an
 * attribute or node is absent.
 */
#include "converter/dxf_attributes.h"

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstdio>

#include "persistence/dxf_namespace.h"

double converter_dxf::getNumberAttr(xmlNodePtr element, const char* name, double fallback) {
    // A null element gives 0.0, not the fallback, which serves for a missing attribute or text
    // that does not start with a number. Text such as "12.5mm" gives 12.5.
    if (!element) {
        fprintf(stderr, "Asserion node!=0 failed on getNumberAttr(0,%s) !\n", name);
        return 0.0;
    }
    xmlChar* text = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!text) {
        return fallback;
    }
    double value = fallback;
    if (sscanf(reinterpret_cast<const char*>(text), "%lf", &value) != 1) {
        value = fallback;
    }
    xmlFree(text);
    return value;
}

std::string dxfTextAttr(xmlNodePtr element, const char* name, bool* present) {
    xmlChar* text = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    // The flag tells a missing attribute from an empty one, as both return an empty string.
    if (present) {
        *present = text != nullptr;
    }
    std::string value = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return value;
}

int dxfTruncate(double value) {
    // Converting NaN or an out-of-range double to int is undefined, so these cases are settled
    // first: 1e12 gives INT_MAX, while -3.9 simply becomes -3.
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= double(INT_MIN)) {
        return INT_MIN;
    }
    if (value >= double(INT_MAX)) {
        return INT_MAX;
    }
    return int(value);
}

bool dxfNameIs(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE &&
           strcasecmp(dxfElementName(reinterpret_cast<const char*>(node->name)), name) == 0;
}

std::vector<xmlNodePtr> dxfElementChildren(xmlNodePtr parent) {
    std::vector<xmlNodePtr> children;
    // A null parent gives an empty list; the nodes still belong to the document.
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            children.push_back(child);
        }
    }
    return children;
}
