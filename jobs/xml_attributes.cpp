/*
 * Numeric reads go through xmlAttributeText and then a parse function, so an absent attribute and
 * unreadable text both give 0; hasXmlAttribute tells them apart.
 */
#include "jobs/xml_attributes.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

}  // namespace

bool isXmlElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name);
}

std::optional<std::string> xmlAttributeText(xmlNode* element, const char* name) {
    // xmlGetProp returns an allocated copy, which this holder releases once the std::string is
    // made.
    std::unique_ptr<xmlChar, XmlFree> value(xmlGetProp(element, BAD_CAST name));
    if (!value) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(value.get()));
}

bool hasXmlAttribute(xmlNode* element, const char* name) {
    return xmlHasProp(element, BAD_CAST name) != nullptr;
}

int xmlAttributeInt(xmlNode* element, const char* name) {
    const std::optional<std::string> text = xmlAttributeText(element, name);
    return text ? parseDecimalInt(text->c_str()) : 0;
}

double xmlAttributeNumber(xmlNode* element, const char* name) {
    const std::optional<std::string> text = xmlAttributeText(element, name);
    return text ? parseDecimalNumber(text->c_str()) : 0;
}

int parseDecimalInt(const char* text) {
    // strtol sets errno only on failure, so a stale ERANGE would turn a good number into 0.
    errno = 0;
    const long value = strtol(text, nullptr, 10);
    // With a 64-bit long, 3000000000 converts without ERANGE and the INT_MAX test makes it 0.
    return errno == ERANGE || value < INT_MIN || value > INT_MAX ? 0 : int(value);
}

double parseDecimalNumber(const char* text) {
    // strtod gives infinity for 1e999 and accepts "nan"; both become 0.
    const double value = strtod(text, nullptr);
    return std::isfinite(value) ? value : 0;
}
