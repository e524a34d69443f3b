/*
 * Handles text entities in two ways: as records of position, content and size, and as pen strokes
 * drawn with a font. While the document is read, cnvCollectDxfText files the record and
 * cnvDrawDxfText makes the strokes, scaled by what cnvMeasureTextHeight finds. After reading,
 * cnvAddDxfTextPoints puts one marker point on g_loose_polylines for each record. The font is
 * loaded on first use and shared by later texts through g_dxf_font.
 */
#include "converter/dxf_text.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "converter/cnv_globals.h"
#include "dxfblocks/insert_matrices.h"
#include "geometry/polyline_geometry.h"
#include "platform/paths.h"

DxfTextList g_dxf_texts;
std::unique_ptr<VGraphTextFont> g_dxf_font;

// The records are created with new in cnvCollectDxfText, and this list is what frees them.
DxfTextList::~DxfTextList() {
    cnvForEach(*this, [](DxfText& text) { delete &text; });
}

namespace {

// Strokes no taller than this, such as a lone horizontal dash, count as flat; dividing by their
// height would blow up the scale.
constexpr double kFlatInk = 1e-6;
constexpr int kTextStrokeKind = 10;
constexpr int kTextPointPen = 5;

// The font, made at the first call; null once it failed, said only when it was made.
VGraphTextFont* dxfFont() {
    if (!g_dxf_font) {
        g_dxf_font = std::make_unique<VGraphTextFont>(platform::mapPath(kCnvDxfFontPath).c_str());
        if (g_dxf_font->failed) {
            fputs("Error using DXF font.\n", stderr);
        }
    }
    // g_dxf_font keeps the font, even a failed one, so callers must not delete the pointer and
    // loading is not tried again.
    return g_dxf_font->failed ? nullptr : g_dxf_font.get();
}

// M = S x R x T: scaled in x and y, turned counter-clockwise, moved to the insertion point.
Matrix4 textPlacement(xmlNodePtr entity, double scale) {
    // Turning and scaling work about the origin, so the move has to come last. With scale 2,
    // rotation 90 and insertion point (10, 0), the font point (1, 0) goes to (2, 0), then (0, 2),
    // then (10, 2).
    return dxfProduct(dxfScaling(scale, scale, 1), dxfTurnAboutZ(getNumberAttr(entity, "rotation", 0)),
                      dxfTranslation(getNumberAttr(entity, "x", 0), getNumberAttr(entity, "y", 0),
                                     getNumberAttr(entity, "z", 0)));
}

// The font's runs as shapes, which take them over.
CnvDxfShapes strokesOf(VGraphTextFont& font, const std::string& text) {
    col_list<CnvPointArray> drawn;
    font.textToPolylines(drawn, text.c_str());
    CnvDxfShapes strokes;
    cnvForEach(drawn, [&strokes](CnvPointArray& run) { strokes.emplace_back(&run); });
    // Each run now belongs to a pointer in strokes, so the list has to let go of it before going
    // out of scope.
    drawn.clear();
    return strokes;
}

}  // namespace

void cnvCollectDxfText(xmlNodePtr entity, col_list<DxfText>* texts) {
    if (!texts) {
        return;
    }
    std::string text = dxfTextAttr(entity, "string");
    if (text.empty()) {
        return;
    }
    auto* entry = new DxfText;
    entry->x = getNumberAttr(entity, "x", 0);
    entry->y = getNumberAttr(entity, "y", 0);
    entry->z = getNumberAttr(entity, "z", 0);
    entry->text = std::move(text);
    entry->rotation = getNumberAttr(entity, "rotation", 0);
    entry->height = getNumberAttr(entity, "height", 0);
    texts->append(entry);
}

CnvDxfShapes cnvDrawDxfText(xmlNodePtr entity) {
    VGraphTextFont* font = dxfFont();
    const std::string text = dxfTextAttr(entity, "string");
    if (!font || text.empty()) {
        return {};
    }
    CnvDxfShapes strokes = strokesOf(*font, text);
    // Measured over the whole text before any point moves, so that one scale fits all strokes. Ink
    // 20 high with a wanted height of 5 gives 0.25; flat ink takes the height itself as the scale.
    const double ink = cnvMeasureTextHeight(strokes);
    const double height = getNumberAttr(entity, "height", 0);
    const Matrix4 placement = textPlacement(entity, ink > kFlatInk ? height / ink : height);
    for (CnvDxfShape& stroke : strokes) {
        for (int i = 0; i < stroke->count; ++i) {
            placement.transformPoint(stroke->points[i], stroke->points[i]);
        }
        stroke->kind = kTextStrokeKind;
    }
    return strokes;
}

double cnvMeasureTextHeight(const CnvDxfShapes& strokes) {
    if (strokes.empty()) {
        return 0;
    }
    // The extreme starting values give way to the first box. Boxes from 0 to 7 and from -2 to 5
    // give a height of 9.
    double top = -FLT_MAX;
    double bottom = FLT_MAX;
    for (const CnvDxfShape& stroke : strokes) {
        point3d low;
        point3d high;
        boundingBox2d(stroke->count, stroke->points, low, high);
        top = std::max(top, high.y);
        bottom = std::min(bottom, low.y);
    }
    return top - bottom;
}

void cnvAddDxfTextPoints(const col_list<DxfText>& texts) {
    cnvForEach(texts, [](DxfText& text) {
        const point3d at = {text.x, text.y, text.z};
        auto* point = new VCnvPolyline(1, &at);
        point->setPen(kTextPointPen);
        g_loose_polylines.append(point);
    });
}
