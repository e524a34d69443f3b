// The entities of the filter's document: dispatch by element name, colour from the entity or its
// layer, the mirror of entities extruded down the Z axis, and inserts of blocks.
#pragma once

#include <libxml/xpath.h>

#include <string>
#include <vector>

#include "converter/dxf_attributes.h"
#include "dxfblocks/block_expansion.h"
#include "persistence/col_list.h"

struct DxfText;

// What every entity read of one document shares.
struct CnvDxfContext {
    xmlXPathContextPtr xpath = nullptr;
    bool drawText = false;                // text entities become strokes
    col_list<DxfText>* texts = nullptr;   // where text entities are collected; none: not collected
    std::vector<std::string> openBlocks;  // the blocks being expanded, outermost first
};

// The `color` of the first layer of the layer table named exactly layer; 0 when there is none.
int dxfLayerColor(xmlXPathContextPtr xpath, const char* layer);

// The shapes of every element the query selects, in document order; empty without a query.
CnvDxfShapes cnvReadDxfEntities(CnvDxfContext& context, const char* query);
// The shapes of one entity (by its local name in any case), coloured and mirrored; an unsupported
// kind gives a warning and nothing.
CnvDxfShapes cnvReadDxfEntity(CnvDxfContext& context, xmlNodePtr element);
// The block's shapes for each copy of an insert, row by row, column by column: moved off the block's
// base point, scaled, turned counter-clockwise and placed.
CnvDxfShapes cnvReadDxfInsert(CnvDxfContext& context, xmlNodePtr insert);
