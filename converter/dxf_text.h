// Text of a DXF drawing, read only when the configuration asks for it: every text entity leaves its
// insertion point behind as a pen-5 point, and its string is drawn with the stroke font, scaled to the
// entity's height, turned by its rotation and placed at its insertion point.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "converter/dxf_attributes.h"
#include "converter/fonts/graph_text_font.h"
#include "persistence/col_list.h"

// One text entity as written, in the entity's own coordinates.
struct DxfText {
    double x = 0;
    double y = 0;
    double z = 0;
    std::string text;
    double rotation = 0;  // degrees
    double height = 0;
};

// The stroke font for DXF text, a drive path.
constexpr char kCnvDxfFontPath[] = "C:\\vantrel\\data\\ssfont.vmd";

// The run's text list: it deletes its entries when it goes at exit, as the converter frees its lines.
struct DxfTextList : col_list<DxfText> {
    DxfTextList() = default;
    ~DxfTextList();
    DxfTextList(const DxfTextList&) = delete;
    DxfTextList& operator=(const DxfTextList&) = delete;
};

// Every text entity read, in reading order; kept for the whole run.
extern DxfTextList g_dxf_texts;
// Made at the first text drawn; one that failed to load stays failed and is not tried again.
extern std::unique_ptr<VGraphTextFont> g_dxf_font;

// Appends the entity to texts (when given) unless its string is missing or empty.
void cnvCollectDxfText(xmlNodePtr entity, col_list<DxfText>* texts);

// The strokes of the entity's string (kind 10, colour 0), scaled so that their ink is the entity's
// height, turned and placed; none when the font failed or the string is missing or empty. The first
// call that finds the font failed says "Error using DXF font.".
CnvDxfShapes cnvDrawDxfText(xmlNodePtr entity);

// From the lowest to the highest y of the strokes; 0 for none.
double cnvMeasureTextHeight(const CnvDxfShapes& strokes);

// Appends to g_loose_polylines one pen-5 point per text at its insertion point as written: the
// drawing's units and the inserts around it are not applied.
void cnvAddDxfTextPoints(const col_list<DxfText>& texts);
