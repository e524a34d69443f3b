#include "jobs/cutjob_polyline_reader.h"

#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "geometry/polyline_reduction.h"
#include "jobs/job.h"
#include "jobs/xml_attributes.h"

#include <cmath>

namespace {

constexpr double kHoleMaxRadius = 5;  // larger circles come as points

// Closed lines are cut on the left (-1); an outer contour on the right (+1).
int sideOf(xmlNode* element, bool& out) {
    const bool closed = hasXmlAttribute(element, "closed") || hasXmlAttribute(element, "force_close");
    out = closed && hasXmlAttribute(element, "out");
    return closed ? (out ? 1 : -1) : 0;
}

int atLeastOne(int value) {
    return value < 1 ? 1 : value;
}

}  // namespace

void simplifyCutJobPoints(PointList& list, double minDistance) {
    constexpr double kSquaredCosine20 = 0.8830222216;
    constexpr double kNoLengthLimit = 1e12;
    simplifyPolyline(list.count, list.points.data(), minDistance, kSquaredCosine20, kNoLengthLimit);
}

double cutJobSpeed(double perMinute) {
    return perMinute <= 0 ? 1 : perMinute / 60;
}

void readCutJobPoints(xmlNode* element, PointList& list, double z, bool withZ) {
    list.count = 0;
    const int room = int(list.points.size());
    for (xmlNode* child = element->children; child && list.count < room; child = child->next) {
        if (!isXmlElement(child, "point")) {
            continue;
        }
        point3d& p = list.points[list.count++];
        p = {xmlAttributeNumber(child, "x"), xmlAttributeNumber(child, "y"),
             withZ ? xmlAttributeNumber(child, "z") : z};
    }
}

CutJobPolylineReader::CutJobPolylineReader(Job& job) : job_(job), points_(kCutJobMaxPoints) {}

// 0 to 5 are the head's own tools; a warehouse tool is cut by the holder it sits in. Numbers the
// machine cannot resolve fall back to tool 1.
CutJobPolylineReader::ToolChoice CutJobPolylineReader::chooseTool(xmlNode* element) const {
    if (!hasXmlAttribute(element, "tool")) {
        return {previous_head_tool_, 0};
    }
    const int n = xmlAttributeInt(element, "tool");
    if (n >= 0 && n < QorControlPrefs::kTools) {
        return {n, 0};
    }
    if (n >= ToolBoxTable::kFirstToolNumber && n <= kLastWarehouseTool && currentPrefs()->use_toolbox &&
        currentToolbox()) {
        const int holder = currentToolbox()->entries[n - ToolBoxTable::kFirstToolNumber].holder;
        // A warehouse entry without a holder would otherwise make the line a contour or name a
        // head tool the machine lacks.
        if (ToolBoxTable::isHolder(holder)) {
            return {holder, n};
        }
    }
    return {1, 0};
}

// A small hole is cut as one full clockwise turn from its leftmost point. A knife that cannot turn
// on the spot enters and leaves at the centre and cuts past the start, so no tab is left.
void CutJobPolylineReader::makeHole(xmlNode* element, double radius, bool tangential) {
    const point3d centre{xmlAttributeNumber(element, "cx"), xmlAttributeNumber(element, "cy"),
                         xmlAttributeNumber(element, "cz")};
    const point3d start{centre.x - radius, centre.y, centre.z};
    points_.count = 0;
    if (!tangential) {
        points_.points[points_.count++] = centre;
    }
    points_.points[points_.count++] = start;
    points_.appendArc(centre, -2 * M_PI, start, 0);
    if (!tangential) {
        for (int i = 1; i <= 5 && i < points_.count; ++i) {
            points_.points[points_.count++] = points_.points[i];
        }
        points_.points[points_.count++] = centre;
    }
    simplifyCutJobPoints(points_, currentPrefs()->filter_precision / 5);
}

bool CutJobPolylineReader::readPoints(xmlNode* element, int headTool) {
    const double radius = xmlAttributeNumber(element, "cr");
    if (radius > 0 && radius <= kHoleMaxRadius) {
        makeHole(element, radius, currentPrefs()->tool_tangential[headTool]);
    } else {
        readCutJobPoints(element, points_, 0, true);
    }
    return points_.count > 0;
}

void CutJobPolylineReader::read(xmlNode* element, int partId, double toolSpeed) {
    const ToolChoice tool = chooseTool(element);
    previous_head_tool_ = tool.head;
    bool out = false;
    int side = sideOf(element, out);
    const double speed = hasXmlAttribute(element, "max-speed")
                             ? cutJobSpeed(xmlAttributeNumber(element, "max-speed"))
                             : toolSpeed;
    if (!readPoints(element, tool.head)) {
        return;
    }
    auto* polyline = new Polyline(points_.count, points_.points.data());
    // A line closed by the job, not by its points, is cut on the side its first point lies on.
    const bool forceClose = hasXmlAttribute(element, "force_close");
    if (forceClose && side != 0 && polyline->n_points > 3) {
        side = polyline->containsPoint(polyline->points[0], true) ? -1 : 1;
    }
    polyline->nofilter = hasXmlAttribute(element, "nofilter");
    polyline->n_pass = atLeastOne(xmlAttributeInt(element, "n_pass"));
    polyline->cut_phase = atLeastOne(xmlAttributeInt(element, "cut_phase"));
    if (partId >= 0) {
        polyline->part_id = partId;
    }
    polyline->out = out;
    // The side was given for a counter-clockwise line; a clockwise one is cut on the other side.
    if (side != 0 && polyline->signedArea(forceClose) < 0) {
        side = -side;
    }
    const int workOffset = currentPrefs()->default_coordsys;
    job_.addPolyline(polyline, tool.head, speed, side, workOffset);
    polyline->translate(currentPrefs()->cnc_coordsys[workOffset]);
    if (tool.warehouse) {
        polyline->toolbox_tool = tool.warehouse;
    }
}
