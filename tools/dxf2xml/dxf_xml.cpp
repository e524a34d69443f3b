/*
 * Adds elements and attributes to a libxml2 tree, with numbers checked and rewritten on the way.
 * setDxfNumber picks integer or real by group code, parses the text and passes on a normalised
 * form; all attributes end up in setDxfText. Parsing and printing follow LC_NUMERIC, so the C
 * locale must be set beforehand.
 */
#include "tools/dxf2xml/dxf_xml.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const xmlChar* xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

bool isIntegerCode(int code) {
    return code >= 60 && code <= 99;
}

// Only blanks may follow the number.
bool onlyBlanksFrom(const char* end) {
    return end[strspn(end, " \t")] == '\0';
}

bool parseInteger(const std::string& text, long& value) {
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = strtol(text.c_str(), &end, 10);
    return end != text.c_str() && errno == 0 && onlyBlanksFrom(end);
}

bool parseReal(const std::string& text, double& value) {
    char* end = nullptr;
    value = strtod(text.c_str(), &end);
    // The first test rejects text without a number; isfinite rejects "inf", "nan" and overflows
    // such as 1e999.
    return end != text.c_str() && std::isfinite(value) && onlyBlanksFrom(end);
}

std::string shortestRoundTrip(double value) {
    char text[32];
    // 17 digits bring back any finite double, so the loop always ends on a faithful text: 0.1
    // stops at 15 digits, while 0.1 + 0.2 needs 17.
    for (int digits = 15; digits <= 17; ++digits) {
        snprintf(text, sizeof text, "%.*g", digits, value);
        if (strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

}  // namespace

xmlNodePtr addDxfElement(xmlNodePtr parent, const std::string& name) {
    return xmlNewChild(parent, parent->ns, xml(name.c_str()), nullptr);
}

void setDxfText(xmlNodePtr element, const char* name, const std::string& value) {
    xmlNewProp(element, xml(name), xml(value.c_str()));
}

bool setDxfNumber(xmlNodePtr element, const char* name, const std::string& value, int code) {
    if (isIntegerCode(code)) {
        long integer;
        if (!parseInteger(value, integer)) {
            return false;
        }
        setDxfText(element, name, std::to_string(integer));
        return true;
    }
    double real;
    if (!parseReal(value, real)) {
        return false;
    }
    setDxfReal(element, name, real);
    return true;
}

void setDxfReal(xmlNodePtr element, const char* name, double value) {
    setDxfText(element, name, shortestRoundTrip(value));
}
