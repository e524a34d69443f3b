// The point lists of the plain DXF entities: lines, points, faces, construction lines, splines by
// their control points, and arcs, circles, ellipses and bulged polyline segments along their curves.
#include "jobs/dxf_reader.h"

#include "persistence/dxf_namespace.h"

#include <strings.h>

#include <cmath>

namespace {

constexpr double kTurn = 2 * M_PI;
constexpr double kRadiansPerDegree = M_PI / 180;

point3d pointAttributes(xmlNode* element, const char* x, const char* y, const char* z,
                        const point3d& fallback = {}) {
    return {getNumberAttr(element, x, fallback.x), getNumberAttr(element, y, fallback.y),
            getNumberAttr(element, z, fallback.z)};
}

PointList listOf(std::initializer_list<point3d> points) {
    PointList list;
    for (const point3d& p : points) {
        appendPointGrow(list, p);
    }
    return list;
}

bool finite(const point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The element children of that name, in document order.
std::vector<xmlNode*> childrenNamed(xmlNode* parent, const char* name) {
    std::vector<xmlNode*> children;
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            strcasecmp(dxfElementName(reinterpret_cast<const char*>(child->name)), name) == 0) {
            children.push_back(child);
        }
    }
    return children;
}

// The sweep from start to end, counter-clockwise, in 0 to a full turn: an end below the start is
// raised by whole turns, a start more than a turn below the end is raised the same way.
double sweepBetween(double start, double end) {
    const double sweep = std::fmod(end - start, kTurn);
    if (end >= start) {
        return sweep == 0 && end > start ? kTurn : sweep;
    }
    return sweep < 0 ? sweep + kTurn : 0;
}

double stepFor(double axisLength) {
    return (axisLength < 20 ? 6 : axisLength < 200 ? 3 : 0.5) * kRadiansPerDegree;
}

bool coincide(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-6;
}

// The points after p up to q of the arc that the bulge makes of the segment.
void appendBulge(PointList& list, const point3d& p, const point3d& q, double bulge) {
    const point3d middle = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
    const double k = (1 - bulge * bulge) / (2 * bulge);
    const point3d centre = {middle.x + k * (p.y - q.y) / 2, middle.y - k * (p.x - q.x) / 2, middle.z};
    const point3d& from = bulge > 0 ? p : q;
    const point3d axis = {from.x - centre.x, from.y - centre.y, from.z - centre.z};
    const PointList arc = DxfReader::ellipsePoints(centre, axis, 1, 0, 4 * std::atan(std::fabs(bulge)));
    for (int i = 1; i < arc.count; ++i) {
        appendPointGrow(list, arc.points[bulge > 0 ? i : arc.count - 1 - i]);
    }
}

}  // namespace

namespace DxfReader {

PointList ellipsePoints(const point3d& centre, const point3d& majorAxis, double ratio, double start,
                        double end) {
    PointList list;
    if (!finite(centre) || !finite(majorAxis) || !std::isfinite(ratio) || !std::isfinite(start) ||
        !std::isfinite(end)) {
        return list;
    }
    const double length =
        std::sqrt(majorAxis.x * majorAxis.x + majorAxis.y * majorAxis.y + majorAxis.z * majorAxis.z);
    if (length == 0) {
        appendPointGrow(list, centre);
        return list;
    }
    const double sweep = sweepBetween(start, end);
    const double first = std::fmod(start, kTurn);
    const double step = stepFor(length);
    const point3d minorAxis = {-majorAxis.y * ratio, majorAxis.x * ratio, 0};
    auto at = [&](double t) {
        const double c = std::cos(first + t), s = std::sin(first + t);
        appendPointGrow(list, {centre.x + majorAxis.x * c + minorAxis.x * s,
                               centre.y + majorAxis.y * c + minorAxis.y * s, centre.z + majorAxis.z * c});
    };
    for (double t = 0; t < sweep - step / 4; t += step) {
        at(t);
    }
    at(sweep);
    return list;
}

// Each vertex's incoming segment comes from the vertex before with that vertex's bulge; a closed
// polyline's first vertex comes from its last, and the outline ends on a copy of its first point.
PointList readPolyline(xmlNode* element) {
    const std::vector<xmlNode*> vertices = childrenNamed(element, "vertex");
    const double flags = getNumberAttr(element, "flags", 0);
    const bool closed = flags >= 1 && flags < 1e15 && (static_cast<long long>(flags) & 1);
    PointList list;
    if (vertices.empty()) {
        return list;
    }
    const auto vertexAt = [](xmlNode* vertex) { return pointAttributes(vertex, "x", "y", "z"); };
    point3d previous = vertexAt(vertices.back());
    double bulge = getNumberAttr(vertices.back(), "bulge", 0);
    if (bulge == 0) {
        bulge = getNumberAttr(element, "bulge", 0);
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const point3d vertex = vertexAt(vertices[i]);
        const bool straight = std::fabs(bulge) < 0.001 || coincide(previous, vertex);
        if ((i == 0 && !closed) || straight) {
            appendPointGrow(list, vertex);
        } else {
            appendBulge(list, previous, vertex, bulge);
        }
        previous = vertex;
        bulge = getNumberAttr(vertices[i], "bulge", 0);
    }
    if (closed && list.count > 0) {
        appendPointGrow(list, list.points[0]);
    }
    return list;
}

PointList readLine(xmlNode* element) {
    return listOf({pointAttributes(element, "x", "y", "z"), pointAttributes(element, "x1", "y1", "z1")});
}

PointList readPoint(xmlNode* element) {
    return listOf({pointAttributes(element, "x", "y", "z")});
}

PointList readFace(xmlNode* element) {
    const point3d first = pointAttributes(element, "x", "y", "z");
    const point3d third = pointAttributes(element, "x2", "y2", "z2");
    return listOf({first, pointAttributes(element, "x1", "y1", "z1"), third,
                   pointAttributes(element, "x3", "y3", "z3", third), first});
}

PointList readSpline(xmlNode* element) {
    const double count = getNumberAttr(element, "control-count", 0);
    PointList list;
    for (xmlNode* control : childrenNamed(element, "control")) {
        if (list.count >= count) {
            break;
        }
        appendPointGrow(list, pointAttributes(control, "x", "y", "z"));
    }
    return list;
}

PointList readArc(xmlNode* element) {
    return ellipsePoints(pointAttributes(element, "center-x", "center-y", "center-z"),
                         {getNumberAttr(element, "radius", 0), 0, 0}, 1,
                         getNumberAttr(element, "start-angle", 0) * kRadiansPerDegree,
                         getNumberAttr(element, "end-angle", 0) * kRadiansPerDegree);
}

PointList readCircle(xmlNode* element) {
    return ellipsePoints(pointAttributes(element, "center-x", "center-y", "center-z"),
                         {getNumberAttr(element, "radius", 0), 0, 0}, 1, 0, kTurn);
}

PointList readEllipse(xmlNode* element) {
    return ellipsePoints(pointAttributes(element, "center-x", "center-y", "center-z"),
                         pointAttributes(element, "major-axis-dx", "major-axis-dy", "major-axis-dz"),
                         getNumberAttr(element, "axis-ratio", 0), getNumberAttr(element, "start-angle", 0),
                         getNumberAttr(element, "end-angle", 0));
}

PointList readXline(xmlNode* element) {
    return listOf({pointAttributes(element, "x", "y", "z"),
                   pointAttributes(element, "direction-x", "direction-y", "direction-z")});
}

}  // namespace DxfReader
