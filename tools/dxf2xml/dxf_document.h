// The filter's document of a whole drawing.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "tools/dxf2xml/dxf_pairs.h"

// A new document (the caller frees it): the root `file` in the dxf namespace, declared with the prefix
// "dxf", holding one `section` element for each header, tables, blocks and entities section of the
// drawing, in the drawing's order. Other sections are left out.
//   header:   `variable` elements for $INSUNITS and $LUNITS with their value as `flags`;
//   tables:   the layer table as `table` name="layer" with a `layer` element (name, color) per layer;
//   blocks:   a `block` element (block-name, base-x, base-y, base-z) per block, holding its entities;
//   entities: the drawing's entities.
xmlDocPtr buildDxfDocument(std::vector<DxfPair> pairs);
