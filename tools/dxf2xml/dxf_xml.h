// Elements and attributes of the filter's document.
//
// Elements lie in the dxf namespace; attributes have none. Numbers are written in the C locale with
// the fewest digits that read back to the same double, so nothing is lost between the drawing and
// the readers.
#pragma once

#include <libxml/tree.h>

#include <string>

// A new child element of parent in the dxf namespace, named name (lower case).
xmlNodePtr addDxfElement(xmlNodePtr parent, const std::string& name);

// value as it stands (already UTF-8 that XML can hold).
void setDxfText(xmlNodePtr element, const char* name, const std::string& value);

// The value of a pair of group code code, written as a number of the kind the code carries: codes 60
// to 99 hold integers, the others used here reals. False, and nothing written, when the value is no
// finite number of that kind.
bool setDxfNumber(xmlNodePtr element, const char* name, const std::string& value, int code);

// A number worked out by the filter.
void setDxfReal(xmlNodePtr element, const char* name, double value);
