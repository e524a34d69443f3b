/*
 * Walks the elements an XPath query selects and turns each into shapes. cnvReadDxfEntities passes
 * them one at a time to cnvReadDxfEntity, which hands inserts to cnvReadDxfInsert, sends text to
 * the text functions and looks the rest up in a table of readers. An insert comes back into
 * cnvReadDxfEntity for the children of its block, so one context runs through the whole recursion
 * with the XPath state, the text list and the open blocks. Colour and mirror are applied here only
 * to shapes from the table's readers, once their points exist.
 */
#include "converter/dxf_entities.h"

#include <cstdio>
#include <cstring>

#include "converter/dxf_shapes.h"
#include "converter/dxf_text.h"
#include "persistence/dxf_namespace.h"

namespace {

constexpr char kLayerQuery[] = "/dxf:file/dxf:section[@name=\"tables\"]/dxf:table[@name=\"layer\"]/dxf:layer";
constexpr int kByLayer = 256;
// Just short of -1, so a normal that lost a little to rounding still counts: -0.9999995 mirrors,
// -0.99 does not.
constexpr double kDownZ = -0.999999;

using ShapeReader = CnvDxfShape (*)(xmlNodePtr);

struct ShapeRow {
    const char* name;
    ShapeReader read;
};

const ShapeRow kShapeReaders[] = {
    {"polyline", cnvReadDxfPolyline},
    {"lwpolyline", cnvReadDxfPolyline},
    {"line", dxfReadLine},
    {"spline", dxfReadSpline},
    {"arc", dxfReadArc},
    {"circle", dxfReadCircle},
    {"ellipse", dxfReadEllipse},
    {"point", dxfReadPoint},
    {"3dface", dxfReadFace},
    {"solid", dxfReadFace},
    {"xline", dxfReadXline},
    {"ray", dxfReadXline},
};

ShapeReader shapeReaderFor(xmlNodePtr element) {
    for (const ShapeRow& row : kShapeReaders) {
        if (dxfNameIs(element, row.name)) {
            return row.read;
        }
    }
    return nullptr;
}

// Calls visit with every element node the query selects, in document order.
template <typename Visit>
void forEachSelected(xmlXPathContextPtr xpath, const char* query, Visit visit) {
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query), xpath);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            visit(result->nodesetval->nodeTab[i]);
        }
    }
    // The nodes belong to the document, so freeing the result leaves them valid; a failed
    // evaluation gives null, which this call accepts.
    xmlXPathFreeObject(result);
}

// Absent or BYLAYER colours come from the entity's layer; BYBLOCK (0) and the rest stay.
int entityColor(xmlXPathContextPtr xpath, xmlNodePtr element) {
    // The fallback -1 sends an absent colour down the same path as a negative one. A 7 stays 7 and
    // 0 stays 0, while 256 or -3 asks the layer; without a layer attribute the result is 0.
    const int color = dxfTruncate(getNumberAttr(element, "color", -1));
    if (color >= 0 && color != kByLayer) {
        return color;
    }
    bool hasLayer = false;
    const std::string layer = dxfTextAttr(element, "layer", &hasLayer);
    return hasLayer ? dxfLayerColor(xpath, layer.c_str()) : 0;
}

// An entity extruded down the Z axis is seen from below: its x runs the other way. Nothing else of
// its own coordinate system is applied.
void mirrorWhenExtrudedDown(xmlNodePtr element, CnvPointArray& shape) {
    const double normalDotZ = getNumberAttr(element, "normal-x", 0) * 0 +
                              getNumberAttr(element, "normal-y", 0) * 0 +
                              getNumberAttr(element, "normal-z", 1);
    if (normalDotZ <= kDownZ) {
        for (int i = 0; i < shape.count; ++i) {
            shape.points[i].x = -shape.points[i].x;
        }
    }
}

}  // namespace

int dxfLayerColor(xmlXPathContextPtr xpath, const char* layer) {
    int color = 0;
    bool found = false;
    forEachSelected(xpath, kLayerQuery, [&](xmlNodePtr node) {
        bool named = false;
        // The first layer of that name wins, though later ones are still visited. The call on the
        // left of && fills named, so the test of named has to follow it.
        if (!found && dxfTextAttr(node, "name", &named) == layer && named) {
            color = dxfTruncate(getNumberAttr(node, "color", 0));
            found = true;
        }
    });
    return color;
}

CnvDxfShapes cnvReadDxfEntities(CnvDxfContext& context, const char* query) {
    CnvDxfShapes shapes;
    if (!query) {
        return shapes;
    }
    forEachSelected(context.xpath, query, [&](xmlNodePtr node) {
        for (CnvDxfShape& shape : cnvReadDxfEntity(context, node)) {
            shapes.push_back(std::move(shape));
        }
    });
    return shapes;
}

CnvDxfShapes cnvReadDxfEntity(CnvDxfContext& context, xmlNodePtr element) {
    CnvDxfShapes shapes;
    if (!element) {
        return shapes;
    }
    if (dxfNameIs(element, "insert")) {
        return cnvReadDxfInsert(context, element);
    }
    if (dxfNameIs(element, "text") || dxfNameIs(element, "mtext")) {
        cnvCollectDxfText(element, context.texts);
        return context.drawText ? cnvDrawDxfText(element) : CnvDxfShapes{};
    }
    const ShapeReader read = shapeReaderFor(element);
    if (!read) {
        fprintf(stderr, "Warning: DXF entity not supported: %s !\n",
                dxfElementName(reinterpret_cast<const char*>(element->name)));
        return shapes;
    }
    CnvDxfShape shape = read(element);
    // Covers both ways a reader can have nothing: null, as for a polyline without vertices, and an
    // empty shape, as for a spline without control children.
    if (!shape || shape->count == 0) {
        return shapes;
    }
    shape->color = entityColor(context.xpath, element);
    mirrorWhenExtrudedDown(element, *shape);
    shapes.push_back(std::move(shape));
    return shapes;
}
