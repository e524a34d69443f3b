// Reading the filter's document: attribute numbers and element names, shared by the DXF readers.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "converter/geometry/cnv_point_array.h"

// The shape of one entity, and the shapes of a document, a block or an insert in reading order.
using CnvDxfShape = std::unique_ptr<CnvPointArray>;
using CnvDxfShapes = std::vector<CnvDxfShape>;

// The attribute's text read as a decimal number (scanf "%lf"); fallback when the element lacks the
// attribute or its text does not begin with a number. No element: a message on stderr and 0.
// The operator's program reads its own way under the same name, and a test links both: the namespace
// keeps the two symbols apart.
namespace converter_dxf {
double getNumberAttr(xmlNodePtr element, const char* name, double fallback);
}
using converter_dxf::getNumberAttr;

// The attribute's text, "" when the element lacks it; present, when given, tells which.
std::string dxfTextAttr(xmlNodePtr element, const char* name, bool* present = nullptr);

// A number read as an integer: truncated towards zero, NaN as 0, clamped to the range of int (a
// cast of such values would be undefined).
int dxfTruncate(double value);

// The element's local name equals name without regard to case.
bool dxfNameIs(const xmlNode* node, const char* name);

// The element children of parent, skipping text and blanks, in document order.
std::vector<xmlNodePtr> dxfElementChildren(xmlNodePtr parent);
