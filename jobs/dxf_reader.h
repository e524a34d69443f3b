// The DXF filter's document read into point lists: every entity (lines, polylines with bulges, arcs,
// circles, ellipses, splines, points, faces, construction lines, and block inserts with their
// transforms) becomes a list of points with its colour. Messages go to the program log.
#pragma once

#include "geometry/point_list.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <optional>
#include <string>
#include <vector>

// The point lists of a document, a block or an insert, in reading order.
using DxfShapes = std::vector<PointList>;

// What the reading of one document carries along.
struct DxfContext {
    xmlXPathContextPtr xpath = nullptr;  // the prefix "dxf" bound to the filter's namespace
    bool colorByLayer = false;  // DXF_SOLVE_COLOR_BYLAYER: a missing or negative colour is the layer's
    std::vector<std::string> openBlocks;  // the blocks being expanded, outermost first
    int paperSpaceEntities = 0;           // skipped: only model space is cut
};

namespace DxfReader {

// The entities the query selects in the document of the file; none, after a log line, when the
// document does not parse or lacks the filter's namespace. Counts the paper-space entities skipped.
std::optional<DxfShapes> readFile(const char* path, const char* query, int* paperSpaceEntities = nullptr);
DxfShapes readEntities(DxfContext& context, const char* query);
// One entity's point list with its colour and object coordinate system applied, an insert's
// copies, or nothing (text, an entity in paper space, an unsupported entity, an unresolved insert).
DxfShapes readEntity(DxfContext& context, xmlNode* element);
DxfShapes readInsert(DxfContext& context, xmlNode* insert);

PointList readPolyline(xmlNode* element);
PointList readLine(xmlNode* element);
PointList readPoint(xmlNode* element);
PointList readFace(xmlNode* element);
PointList readSolid(xmlNode* element);
PointList readSpline(xmlNode* element);
PointList readArc(xmlNode* element);
PointList readCircle(xmlNode* element);
PointList readEllipse(xmlNode* element);
PointList readXline(xmlNode* element);

// Points of the ellipse about the centre with that major axis and ratio of the minor one, counter-
// clockwise from start to end (radians; an end below the start is a turn further). Steps of 6
// degrees for axes below 20 mm, 3 below 200, else 0.5, the last point at the end. One point for a
// zero axis; none for a centre, axis or angle that is no finite number.
PointList ellipsePoints(const point3d& centre, const point3d& majorAxis, double ratio, double start,
                        double end);

// The entity's object coordinate system (its normal) to world coordinates, by the arbitrary-axis rule.
void applyOcs(xmlNode* element, DxfShapes& shapes);
// Every point scaled by the millimetres of a DXF units code 1 to 20; other codes change nothing.
void scaleByUnits(int code, DxfShapes& shapes);
// The colour of the layer table's first layer of that name; 0 when there is none.
int layerColor(DxfContext& context, const std::string& name);

}  // namespace DxfReader

// The attribute read as a number; the default when it is missing, does not read or is no finite
// number. No element: a log line and 0.
double getNumberAttr(xmlNode* element, const char* name, double defaultValue);
