// Entities as elements of the filter's document.
#pragma once

#include <libxml/tree.h>

#include "tools/dxf2xml/dxf_records.h"
#include "tools/dxf2xml/dxf_text.h"

// Writes the entity as a child of parent: an element named by its type in lower case, with `layer`,
// `color` (only when the drawing gives one), the extrusion normal (all three parts when any is given)
// and the attributes and children of its kind. A kind the readers do not know gets the common
// attributes alone.
void writeDxfEntity(xmlNodePtr parent, const DxfEntity& entity, DxfTextDecoder& text);
