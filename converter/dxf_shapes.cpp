/*
 * Turns one entity element into the list of points that traces it. Straight figures copy their
 * corners from the attributes, while arcs, circles, ellipses and the bulged segments of polylines
 * are all sampled by cnvArcToPoints. Each shape is built by shapeOf; the curve readers then
 * replace the neutral kind 0 with their own. Nothing is kept between calls, and the colour is left
 * for cnvReadDxfEntity to set.
 */
#include "converter/dxf_shapes.h"

#include "geometry/angles.h"

#include <cmath>

namespace {

// Beyond this many turns apart, angles are reduced with fmod instead of by adding whole turns, which
// would take forever for huge angles; ordinary angles never get there and stay bit-exact.
constexpr double kTurnsAddedOneByOne = 4;
// A bulge is the tangent of a quarter of the arc's sweep, so 0.001 is about 0.23 degrees and
// passes for straight. The limit also keeps the division by 2b in appendBulgeArc away from zero.
constexpr double kNoBulge = 0.001;
constexpr double kSamePoint = 1e-6;

// Some readers share a number: ellipses use the circle's, solids the face's and rays the xline's.
// Text strokes use 10, set in the text code.
enum ShapeKind {
    kSplineKind = 0,
    kPointKind = 1,
    kLineKind = 2,
    kPolylineKind = 3,
    kArcKind = 5,
    kCircleKind = 6,
    kFaceKind = 8,
    kXlineKind = 9
};

CnvDxfShape shapeOf(const std::vector<point3d>& points, int kind) {
    auto shape = std::make_unique<CnvPointArray>(int(points.size()), points.data());
    shape->kind = kind;
    return shape;
}

point3d pointAttrs(xmlNodePtr element, const char* x, const char* y, const char* z) {
    return {getNumberAttr(element, x, 0), getNumberAttr(element, y, 0), getNumberAttr(element, z, 0)};
}

point3d centreOf(xmlNodePtr entity) {
    return pointAttrs(entity, "center-x", "center-y", "center-z");
}

// The length is in drawing units, because conversion to millimetres happens after reading: a
// radius of 10 inches gets 6 degree steps although it is 254 mm. A length of exactly 20 already
// takes the 3 degree step.
double arcStep(double axisLength) {
    const double degrees = axisLength < 20 ? 6 : axisLength < 200 ? 3 : axisLength < 2000 ? 0.5 : 0.1;
    return degrees * kRadiansPerDegree;
}

// Makes s <= e <= s + a full turn; equal angles stay a sweep of 0.
void normaliseAngles(double& s, double& e) {
    if (std::fabs(e - s) > kTurnsAddedOneByOne * kFullTurn) {
        // fmod leaves both angles within one turn of zero, so the loops below add at most two
        // turns.
        s = std::fmod(s, kFullTurn);
        e = std::fmod(e, kFullTurn);
    }
    while (s > e) {
        e += kFullTurn;
    }
    while (e > s + kFullTurn) {
        s += kFullTurn;
    }
}

point3d curvePoint(const point3d& c, const point3d& a, const point3d& b, double t) {
    const double cosT = std::cos(t), sinT = std::sin(t);
    return {c.x + cosT * a.x + sinT * b.x, c.y + cosT * a.y + sinT * b.y, c.z + cosT * a.z + sinT * b.z};
}

// Appends the arc points of the segment from p to q with bulge b (not straight): counter-clockwise
// for b > 0, clockwise for b < 0; p itself is already there, q is appended exactly.
void appendBulgeArc(std::vector<point3d>& points, const point3d& p, const point3d& q, double b) {
    // d is half the chord, pointing from q to p, and m its midpoint. The centre lies k half-chords
    // off m at right angles, k being the cotangent of half the sweep. For p = (0, 0), q = (2, 0)
    // and b = 0.5, k is 0.75, the centre (1, 0.75), the radius 1.25 and the sweep about 106
    // degrees.
    const point3d d = {(p.x - q.x) / 2, (p.y - q.y) / 2, (p.z - q.z) / 2};
    const point3d m = {d.x + q.x, d.y + q.y, d.z + q.z};
    const double k = (1 - b * b) / (2 * b);
    const point3d centre = {m.x + k * d.y, m.y - k * d.x, m.z};
    // cnvArcToPoints only runs counter-clockwise, so a clockwise segment is sampled from q to p
    // and appended backwards. Either way the point at p is left out.
    const point3d& s = b > 0 ? p : q;
    const point3d axis = {s.x - centre.x, s.y - centre.y, s.z - centre.z};
    const CnvDxfShape arc = cnvArcToPoints(centre, axis, 1, 0, 4 * std::atan(std::fabs(b)));
    if (b > 0) {
        points.insert(points.end(), arc->points + 1, arc->points + arc->count);
    } else {
        for (int i = arc->count - 2; i >= 0; --i) {
            points.push_back(arc->points[i]);
        }
    }
}

}  // namespace

CnvDxfShape cnvArcToPoints(point3d centre, point3d axis, double ratio, double start, double end) {
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Angles that are not finite must stop here: the sweep is converted to size_t below, which is
    // undefined for NaN or infinity.
    if (length == 0 || !std::isfinite(start) || !std::isfinite(end)) {
        return shapeOf({centre}, 0);
    }
    normaliseAngles(start, end);
    const double step = arcStep(length);
    // The axis turned a quarter counter-clockwise in the XY plane and shortened by the ratio: (10,
    // 0, 0) with ratio 0.5 gives (0, 5, 0).
    const point3d across = {-axis.y * ratio, axis.x * ratio, 0};
    std::vector<point3d> points;
    points.reserve(size_t((end - start) / step) + 2);
    // Stopping a quarter step early keeps rounding in t from putting a point almost on top of the
    // end point; the last gap is between 0.25 and 1.25 steps. A quarter circle of radius 10 gives
    // 15 points here, at 0 to 84 degrees, and the end makes 16.
    for (double t = start; t < end - 0.25 * step; t += step) {
        points.push_back(curvePoint(centre, axis, across, t));
    }
    points.push_back(curvePoint(centre, axis, across, end));
    return shapeOf(points, 0);
}

CnvDxfShape cnvReadDxfPolyline(xmlNodePtr entity) {
    std::vector<xmlNodePtr> vertices;
    for (xmlNodePtr child : dxfElementChildren(entity)) {
        if (dxfNameIs(child, "vertex")) {
            vertices.push_back(child);
        }
    }
    if (vertices.empty()) {
        return nullptr;
    }
    const bool closed = (dxfTruncate(getNumberAttr(entity, "flags", 0)) & 1) != 0;
    std::vector<point3d> points;
    points.reserve(vertices.size() + (closed ? 1 : 0));
    point3d previous;
    double bulge = 0;
    // A closed outline starts with the segment from the last vertex back to the first, so that
    // vertex supplies the starting point and bulge; when its bulge is 0, the entity's own is used.
    // An open one starts with bulge 0, which makes its first vertex a plain point.
    if (closed) {
        previous = pointAttrs(vertices.back(), "x", "y", "z");
        bulge = getNumberAttr(vertices.back(), "bulge", 0);
        if (bulge == 0) {
            bulge = getNumberAttr(entity, "bulge", 0);
        }
    }
    for (xmlNodePtr vertex : vertices) {
        const point3d q = pointAttrs(vertex, "x", "y", "z");
        const double gap =
            std::fabs(q.x - previous.x) + std::fabs(q.y - previous.y) + std::fabs(q.z - previous.z);
        if (std::fabs(bulge) < kNoBulge || gap < kSamePoint) {
            points.push_back(q);
        } else {
            appendBulgeArc(points, previous, q, bulge);
        }
        // A vertex's bulge belongs to the segment that leaves it, so it is stored only after the
        // segment arriving here has been added.
        bulge = getNumberAttr(vertex, "bulge", 0);
        previous = q;
    }
    if (closed) {
        // With a straight closing segment this is the first vertex. With a bulged one, the list
        // began at the first arc point past the last vertex, and repeating that point closes the
        // outline.
        points.push_back(points.front());
    }
    return shapeOf(points, kPolylineKind);
}

CnvDxfShape dxfReadLine(xmlNodePtr entity) {
    return shapeOf({pointAttrs(entity, "x", "y", "z"), pointAttrs(entity, "x1", "y1", "z1")}, kLineKind);
}

CnvDxfShape dxfReadPoint(xmlNodePtr entity) {
    return shapeOf({pointAttrs(entity, "x", "y", "z")}, kPointKind);
}

CnvDxfShape dxfReadFace(xmlNodePtr entity) {
    const point3d first = pointAttrs(entity, "x", "y", "z");
    return shapeOf({first, pointAttrs(entity, "x1", "y1", "z1"), pointAttrs(entity, "x2", "y2", "z2"),
                    pointAttrs(entity, "x3", "y3", "z3"), first},
                   kFaceKind);
}

CnvDxfShape dxfReadArc(xmlNodePtr entity) {
    CnvDxfShape arc = cnvArcToPoints(centreOf(entity), {getNumberAttr(entity, "radius", 0), 0, 0}, 1,
                                     getNumberAttr(entity, "start-angle", 0) * kRadiansPerDegree,
                                     getNumberAttr(entity, "end-angle", 0) * kRadiansPerDegree);
    arc->kind = kArcKind;
    return arc;
}

// The last point is computed at a full turn and so falls on the first, up to rounding: radius 10
// gives 61 points.
CnvDxfShape dxfReadCircle(xmlNodePtr entity) {
    CnvDxfShape circle =
        cnvArcToPoints(centreOf(entity), {getNumberAttr(entity, "radius", 0), 0, 0}, 1, 0, kFullTurn);
    circle->kind = kCircleKind;
    return circle;
}

CnvDxfShape dxfReadEllipse(xmlNodePtr entity) {
    CnvDxfShape ellipse = cnvArcToPoints(
        centreOf(entity), pointAttrs(entity, "major-axis-dx", "major-axis-dy", "major-axis-dz"),
        getNumberAttr(entity, "axis-ratio", 0), getNumberAttr(entity, "start-angle", 0),
        getNumberAttr(entity, "end-angle", 0));
    ellipse->kind = kCircleKind;
    return ellipse;
}

CnvDxfShape dxfReadSpline(xmlNodePtr entity) {
    const int wanted = dxfTruncate(getNumberAttr(entity, "control-count", 0));
    if (wanted < 1) {
        return nullptr;
    }
    // Room for no more points than there are controls, whatever count the entity claims.
    std::vector<point3d> points;
    for (xmlNodePtr child : dxfElementChildren(entity)) {
        // With a count of 4, six controls give four points and three controls give three.
        if (int(points.size()) == wanted) {
            break;
        }
        if (dxfNameIs(child, "control")) {
            points.push_back(pointAttrs(child, "x", "y", "z"));
        }
    }
    return shapeOf(points, kSplineKind);
}

CnvDxfShape dxfReadXline(xmlNodePtr entity) {
    return shapeOf(
        {pointAttrs(entity, "x", "y", "z"), pointAttrs(entity, "direction-x", "direction-y", "direction-z")},
        kXlineKind);
}
