// Entities as elements of the filter's document.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "tools/dxf2xml/dxf_records.h"
#include "tools/dxf2xml/dxf_text.h"

// An attribute taken from a group code of a record.
struct DxfAttributeRule {
    int code;
    const char* name;
    int fallbackCode = 0;  // a group whose value stands in when code is missing; 0 for none
};
using DxfAttributeRules = std::vector<DxfAttributeRule>;

// The attributes of the rules whose groups the pairs hold: codes below 10 as text, the others as
// numbers. An attribute whose group is missing is not written, so the reader's default applies.
void writeDxfAttributes(xmlNodePtr element, const std::vector<DxfPair>& pairs, const DxfAttributeRules& rules,
                        DxfTextDecoder& text);

// Writes the entity as a child of parent: an element named by its type in lower case, with `layer`,
// `color` and `paper-space` (group 67; each only when the drawing gives one), the extrusion normal
// (all three parts when any is given) and the attributes and children of its kind. A kind the readers do not know gets the common
// attributes alone.
void writeDxfEntity(xmlNodePtr parent, const DxfEntity& entity, DxfTextDecoder& text);
