// Reading the elements and attributes of a parsed XML document. Numbers are decimal text read the
// way the C conversions read it (leading blanks, a sign, the digits, then anything); text that does
// not read, or a value that does not fit or is no finite number, counts as 0.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>

// An element node of that name (names are case-sensitive).
bool isXmlElement(const xmlNode* node, const char* name);

// The attribute's value; none when the element has no such attribute.
std::optional<std::string> xmlAttributeText(xmlNode* element, const char* name);
bool hasXmlAttribute(xmlNode* element, const char* name);
// The attribute read as a number; 0 when absent.
int xmlAttributeInt(xmlNode* element, const char* name);
double xmlAttributeNumber(xmlNode* element, const char* name);

int parseDecimalInt(const char* text);
double parseDecimalNumber(const char* text);
