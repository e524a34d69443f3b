// The point lists of the plain DXF entities: lines, points, faces, construction lines, and arcs,
// circles, ellipses, splines and bulged polyline segments along their curves.
#include "jobs/dxf_reader.h"

#include "config/qorcontrol_prefs.h"
#include "geometry/angles.h"
#include "geometry/spline_curves.h"
#include "geometry/tolerance.h"
#include "jobs/xml_attributes.h"
#include "persistence/dxf_namespace.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr double kTurn = 2 * M_PI;

point3d pointAttributes(xmlNode* element, const char* x, const char* y, const char* z,
                        const point3d& fallback = {}) {
    return {getNumberAttr(element, x, fallback.x), getNumberAttr(element, y, fallback.y),
            getNumberAttr(element, z, fallback.z)};
}

template <class Points>
PointList listOf(const Points& points) {
    PointList list;
    for (const point3d& p : points) {
        appendPointGrow(list, p);
    }
    return list;
}

PointList listOf(std::initializer_list<point3d> points) {
    return listOf<std::initializer_list<point3d>>(points);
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

// Splines are cut in chords within a fifth of the filter precision of the cut paths, as cut-job
// circles are, in drawing units (inches when the lengths are).
double splineTolerance() {
    constexpr double kDefaultPrecision = 0.1;  // mm
    const double precision = currentPrefs() ? currentPrefs()->filter_precision : kDefaultPrecision;
    const double unit = currentPrefs() && currentPrefs()->length_units == 25.4 ? 25.4 : 1;
    return precision / 5 / unit;
}

// A tangent given by the attributes with the prefix (z may be left out), or none.
std::optional<point3d> tangentAttributes(xmlNode* element, const std::string& prefix) {
    const std::string x = prefix + "-x", y = prefix + "-y", z = prefix + "-z";
    if (!hasXmlAttribute(element, x.c_str()) || !hasXmlAttribute(element, y.c_str())) {
        return std::nullopt;
    }
    return pointAttributes(element, x.c_str(), y.c_str(), z.c_str());
}

std::vector<point3d> fitPointChords(xmlNode* element) {
    std::vector<point3d> fits;
    for (xmlNode* fit : childrenNamed(element, "fit")) {
        fits.push_back(pointAttributes(fit, "x", "y", "z"));
    }
    const std::optional<point3d> start = tangentAttributes(element, "start-tangent");
    const std::optional<point3d> end = tangentAttributes(element, "end-tangent");
    return fitSplineChords(fits, start ? &*start : nullptr, end ? &*end : nullptr, splineTolerance());
}

// Corners 0 to 3 of a face or solid; a missing fourth is the third.
std::array<point3d, 4> cornersOf(xmlNode* element) {
    const point3d third = pointAttributes(element, "x2", "y2", "z2");
    return {pointAttributes(element, "x", "y", "z"), pointAttributes(element, "x1", "y1", "z1"), third,
            pointAttributes(element, "x3", "y3", "z3", third)};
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
    if (!isFinitePoint(centre) || !isFinitePoint(majorAxis) || !std::isfinite(ratio) || !std::isfinite(start) ||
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
    const std::array<point3d, 4> c = cornersOf(element);
    return listOf({c[0], c[1], c[2], c[3], c[0]});
}

// A solid's outline runs through its corners 0, 1, 3, 2: in the order 0, 1, 2, 3 a square would be
// cut as a bow-tie.
PointList readSolid(xmlNode* element) {
    const std::array<point3d, 4> c = cornersOf(element);
    return listOf({c[0], c[1], c[3], c[2], c[0]});
}

// A spline with a degree is cut along the curve its knots (clamped uniform when it has none),
// weights and control points define; one with only fit points along the cubic through them; one
// whose data define no curve (or a document without degrees) along its control points.
PointList readSpline(xmlNode* element) {
    const double count = getNumberAttr(element, "control-count", 0);
    BSplineCurve curve;
    std::vector<double> weights;
    for (xmlNode* control : childrenNamed(element, "control")) {
        if (int(curve.controls.size()) >= count) {
            break;
        }
        curve.controls.push_back(pointAttributes(control, "x", "y", "z"));
        weights.push_back(getNumberAttr(control, "weight", 0));
    }
    std::vector<point3d> points;
    if (!curve.controls.empty() && hasXmlAttribute(element, "degree")) {
        curve.degree = int(std::clamp(getNumberAttr(element, "degree", 0), -1.0, 1e3));
        for (xmlNode* knot : childrenNamed(element, "knot")) {
            curve.knots.push_back(getNumberAttr(knot, "value", NAN));
        }
        if (std::any_of(weights.begin(), weights.end(), [](double w) { return w != 0; })) {
            curve.weights = weights;
        }
        points = bsplineChords(curve, splineTolerance());
    } else if (curve.controls.empty()) {
        points = fitPointChords(element);
    }
    return listOf(points.empty() ? curve.controls : points);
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
