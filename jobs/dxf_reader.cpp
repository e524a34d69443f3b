// The filter's document and the dispatch of its entities, with colours, object coordinate systems
// and drawing units.
#include "jobs/dxf_reader.h"

#include "jobs/import_numbers.h"
#include "jobs/xml_attributes.h"
#include "jobs/xml_document.h"
#include "persistence/dxf_namespace.h"
#include "platform/program_log.h"

#include <libxml/xpathInternals.h>
#include <strings.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Reads the filter's XML document into coloured point lists. readFile parses it, readDocument
// checks the namespace and sets up the XPath context, and readEntities passes each selected
// element to readEntity. That sends inserts to readInsert, which calls back for the block's
// children, and finds the reader of other entities in a table, then sets the colour and applies
// the object coordinate system. One DxfContext travels through the whole recursion and gathers the
// count of paper-space entities.
constexpr char kLayersQuery[] =
    "/dxf:file/dxf:section[@name=\"tables\"]/dxf:table[@name=\"layer\"]/dxf:layer";

// Millimetres per drawing unit, by units code 1 to 20.
constexpr double kUnitMillimetres[] = {
    25.4,  304.8, 1609344.0, 1.0,   10.0,    1000.0,   1000000.0, 2.54e-05,     0.0254,       914.4,
    1e-07, 1e-06, 0.001,     100.0, 10000.0, 100000.0, 1e12,      1.4959787e14, 9.4605284e18, 3.0856776e19};

using EntityReader = PointList (*)(xmlNode*);

struct EntityKind {
    const char* name;
    EntityReader read;
};

// Searched in order by readEntity, ignoring case. A reader here sees only its element; a kind that
// needs the context, as an insert does, has to be branched off before the search.
constexpr EntityKind kEntityKinds[] = {
    {"polyline", DxfReader::readPolyline}, {"lwpolyline", DxfReader::readPolyline},
    {"line", DxfReader::readLine},         {"spline", DxfReader::readSpline},
    {"arc", DxfReader::readArc},           {"circle", DxfReader::readCircle},
    {"ellipse", DxfReader::readEllipse},   {"point", DxfReader::readPoint},
    {"3dface", DxfReader::readFace},       {"solid", DxfReader::readSolid},
    {"xline", DxfReader::readXline},       {"ray", DxfReader::readXline},
};

bool nameIs(const char* name, const char* wanted) {
    return strcasecmp(name, wanted) == 0;
}

// A colour number as an int: NaN and values beyond int are the default.
int colourOf(double value, int defaultValue) {
    // The range is tested as a double because converting a value outside int is undefined; a
    // fraction is cut off, so 2.9 gives 2.
    return value >= double(INT_MIN) && value <= double(INT_MAX) ? int(value) : defaultValue;
}

int entityColour(DxfContext& context, xmlNode* element) {
    if (!context.colorByLayer) {
        return colourOf(getNumberAttr(element, "color", 0), 0);
    }
    // The default of -1 makes a missing colour look like a negative one, so both fall through to
    // the layer. Without a layer attribute the negative number is kept.
    const int colour = colourOf(getNumberAttr(element, "color", -1), -1);
    const std::optional<std::string> layer = xmlAttributeText(element, "layer");
    return colour < 0 && layer ? DxfReader::layerColor(context, *layer) : colour;
}

// The nodes the query selects, elements only, in document order.
std::vector<xmlNode*> selectElements(DxfContext& context, const char* query) {
    std::vector<xmlNode*> elements;
    // A query that fails to evaluate gives a null result and so an empty list, the same as one
    // that matches nothing.
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST query, context.xpath);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNode* node = result->nodesetval->nodeTab[i];
            if (node->type == XML_ELEMENT_NODE) {
                elements.push_back(node);
            }
        }
    }
    xmlXPathFreeObject(result);
    return elements;
}

point3d cross(const point3d& a, const point3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The vector must not have zero length, since the division is unguarded; applyOcs ensures this for
// both of its calls.
point3d unit(const point3d& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

std::optional<DxfShapes> readDocument(xmlDoc* document, const char* path, const char* query,
                                      int* paperSpaceEntities) {
    // Prefix and address must both match: a document that binds the prefix to another namespace is
    // refused, as the queries would then select foreign elements.
    xmlNs* declared = xmlSearchNs(document, xmlDocGetRootElement(document), BAD_CAST kDxfNamespacePrefix);
    if (!declared || !xmlStrEqual(declared->href, BAD_CAST kDxfNamespaceUri)) {
        fprintf(g_log_file, "Cannot find dxf namespace in document '%s'\n", path);
        return std::nullopt;
    }
    DxfContext context;
    context.xpath = xmlXPathNewContext(document);
    if (!context.xpath ||
        xmlXPathRegisterNs(context.xpath, BAD_CAST kDxfNamespacePrefix, declared->href) != 0) {
        fprintf(g_log_file, "Cannot create xpath context for document '%s'\n", path);
        xmlXPathFreeContext(context.xpath);
        return std::nullopt;
    }
    // Only the presence of the variable counts, so a value of 0 switches it on as well.
    context.colorByLayer = std::getenv("DXF_SOLVE_COLOR_BYLAYER") != nullptr;
    DxfShapes shapes = DxfReader::readEntities(context, query);
    xmlXPathFreeContext(context.xpath);
    // Written only after a successful read; on the failure paths the caller's number stays as it
    // was.
    if (paperSpaceEntities) {
        *paperSpaceEntities = context.paperSpaceEntities;
    }
    return shapes;
}

}  // namespace

namespace DxfReader {

std::optional<DxfShapes> readFile(const char* path, const char* query, int* paperSpaceEntities) {
    // The filter's "dxf:3dface" draws a namespace warning from the parser; the reader's own lines are
    // the ones that count.
    XmlDocument document = parseXmlDataFile(path, true);
    if (!document) {
        fprintf(g_log_file, "Error parsing document '%s'\n", path);
        return std::nullopt;
    }
    // The nodes used during the reading belong to this document, which therefore has to live until
    // the call returns; the point lists hold their own points.
    return readDocument(document.get(), path, query, paperSpaceEntities);
}

DxfShapes readEntities(DxfContext& context, const char* query) {
    DxfShapes shapes;
    for (xmlNode* element : selectElements(context, query)) {
        for (PointList& shape : readEntity(context, element)) {
            shapes.push_back(std::move(shape));
        }
    }
    return shapes;
}

DxfShapes readEntity(DxfContext& context, xmlNode* element) {
    const char* name = dxfElementName(reinterpret_cast<const char*>(element->name));
    // Tested before the dispatch, so it covers text and inserts too. A skipped insert counts once,
    // whatever its block holds, and a skipped entity inside a block counts once per reading of the
    // block, not per copy.
    if (getNumberAttr(element, "paper-space", 0) != 0) {
        ++context.paperSpaceEntities;  // a sheet's frame and notes, in the sheet's coordinates
        return {};
    }
    // Returned as it is: the shapes got their colours and coordinate systems when the block's
    // entities were read, and the insert's own colour is not applied.
    if (nameIs(name, "insert")) {
        return readInsert(context, element);
    }
    // Dropped silently, unlike an unknown entity, which is logged below.
    if (nameIs(name, "text") || nameIs(name, "mtext")) {
        return {};
    }
    for (const EntityKind& kind : kEntityKinds) {
        if (nameIs(name, kind.name)) {
            DxfShapes shapes;
            PointList points = kind.read(element);
            // A known entity without points gives an empty result and no warning.
            if (points.count > 0) {
                points.colour = entityColour(context, element);
                shapes.push_back(std::move(points));
                applyOcs(element, shapes);
            }
            return shapes;
        }
    }
    fprintf(g_log_file, "Warning: DXF entity not supported: %s !\n", name);
    return {};
}

void applyOcs(xmlNode* element, DxfShapes& shapes) {
    if (!hasXmlAttribute(element, "normal-x") || !hasXmlAttribute(element, "normal-y") ||
        !hasXmlAttribute(element, "normal-z")) {
        return;
    }
    const point3d normal = {getNumberAttr(element, "normal-x", 0), getNumberAttr(element, "normal-y", 0),
                            getNumberAttr(element, "normal-z", 0)};
    // So short a normal gives no usable direction, and unit would divide by nearly zero; the
    // points stay as they are.
    if (std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z) < 1e-6) {
        return;
    }
    const point3d n = unit(normal);
    // Crossing world Z with a normal close to it would give almost nothing to normalise, so world
    // Y is used there. For the normal (0, 0, -1), ax is (-1, 0, 0) and ay is (0, 1, 0), which
    // takes the point (3, 4, 5) to (-3, 4, -5).
    const bool nearZ = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
    const point3d ax = unit(cross(nearZ ? point3d{0, 1, 0} : point3d{0, 0, 1}, n));
    // No unit call is needed: n and ax are perpendicular and of length 1, so their product is too.
    const point3d ay = cross(n, ax);
    for (PointList& shape : shapes) {
        for (int i = 0; i < shape.count; ++i) {
            const point3d p = shape.points[i];
            shape.points[i] = {p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
                               p.x * ax.z + p.y * ay.z + p.z * n.z};
        }
    }
}

void scaleByUnits(int code, DxfShapes& shapes) {
    if (code < 1 || code > 20) {
        return;
    }
    // Codes start at 1 and the table at 0: code 5 takes entry 4, a factor of 10, and x = 3 becomes
    // 30.
    const double factor = kUnitMillimetres[code - 1];
    for (PointList& shape : shapes) {
        for (int i = 0; i < shape.count; ++i) {
            point3d& p = shape.points[i];
            p = {p.x * factor, p.y * factor, p.z * factor};
        }
    }
}

int layerColor(DxfContext& context, const std::string& name) {
    for (xmlNode* layer : selectElements(context, kLayersQuery)) {
        // Comparing here instead of inside the query lets a layer name contain quotes.
        if (xmlAttributeText(layer, "name") == name) {
            return colourOf(getNumberAttr(layer, "color", 0), 0);
        }
    }
    return 0;
}

}  // namespace DxfReader

double getNumberAttr(xmlNode* element, const char* name, double defaultValue) {
    if (!element) {
        fprintf(g_log_file, "Assertion node!=0 failed on getNumberAttr(0,%s) !\n", name);
        return 0;
    }
    const std::optional<std::string> text = xmlAttributeText(element, name);
    const char* cursor = text ? text->c_str() : "";
    double value = defaultValue;
    // Whatever a failed read leaves in value is ignored, so the caller gets exactly its default.
    return readFiniteNumber(cursor, value) ? value : defaultValue;
}
