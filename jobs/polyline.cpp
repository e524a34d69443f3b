/*
 * Stores a polyline's points and moves, measures and tests them. translate(), mirrorX() and
 * rotate() only build a matrix for transform(), which takes the axis calibration out of each
 * point, applies the matrix, puts the calibration back and then refreshes the box. The points
 * vector may be longer than the line, so n_points alone says which entries count. Area and
 * containment tests can be narrowed to the loop that firstLoop() finds.
 */
#include "jobs/polyline.h"

#include "config/axis_calibration.h"
#include "geometry/point_list.h"
#include "geometry/polyline_geometry.h"
#include "geometry/spline_resample.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBlendMark = -0.005;

// A table takes part only with more than one row.
AxisCalibration* usedTable(AxisCalibration* table) {
    // A null result makes map() pass that axis through unchanged.
    return table && table->count > 1 ? table : nullptr;
}

// The calibration tables of X, Y and Z, with the one operation (correct or uncorrect) to apply.
struct Calibration {
    AxisCalibration* x = usedTable(g_axis_calibration_x);
    AxisCalibration* y = usedTable(g_axis_calibration_y);
    AxisCalibration* z = usedTable(g_axis_calibration_z);

    // Each axis from the point's values before the mapping: Z alone, Y blended by X, X by Y.
    point3d map(const point3d& p, double (AxisCalibration::*operation)(double, double)) const {
        return {x ? (x->*operation)(p.x, p.y) : p.x, y ? (y->*operation)(p.y, p.x) : p.y,
                z ? (z->*operation)(p.z, 0) : p.z};
    }
};

}  // namespace

// n_points must be initialised before points, whose length comes from it; a negative n gives an
// empty line.
Polyline::Polyline(int n, const point3d* source)
    : n_points(std::max(n, 0)), points(source, source + n_points) {}

void Polyline::appendPoint(const point3d& p) {
    if (n_points >= int(points.size())) {
        // The vector grows ahead of n_points: 5 full slots become 16, 10 become 20, and the slots
        // past n_points are filler.
        points.resize(std::max<size_t>(16, points.size() * 2));
    }
    points[n_points++] = p;
}

void Polyline::appendSplineBlend(const point3d& p0, const point3d& p1, const point3d& p2, const point3d& p3) {
    PointList control(4);
    control.points = {p0, p1, p2, p3};
    for (point3d& p : control.points) {
        p.z = kBlendMark;
    }
    const double reach = std::hypot(p3.x - p0.x, p3.y - p0.y);
    PointList samples(reach > 50 ? 32 : 24);
    if (!resampleSpline(control, samples, false, kSplineC1)) {
        return;
    }
    // The first and last samples are left out, so a samples.count of 24 adds 22 points.
    for (int i = 1; i + 1 < samples.count; ++i) {
        appendPoint(samples.points[i]);
    }
}

void Polyline::applyAxisCalibration() {
    const Calibration calibration;
    for (int i = 0; i < n_points; ++i) {
        points[i] = calibration.map(points[i], &AxisCalibration::correct);
    }
}

point3d Polyline::uncalibratedPoint(int i) const {
    return Calibration().map(points[i], &AxisCalibration::uncorrect);
}

void Polyline::transform(const Matrix4& matrix) {
    // Built once before the loop, so both mappings of every point use the same tables.
    const Calibration calibration;
    for (int i = 0; i < n_points; ++i) {
        point3d moved;
        matrix.transformPoint(moved, calibration.map(points[i], &AxisCalibration::uncorrect));
        points[i] = calibration.map(moved, &AxisCalibration::correct);
    }
    boundingBox(box_min, box_max);
}

void Polyline::translate(const point3d& delta) {
    Matrix4 shift = Matrix4::identity();
    // Row 3 holds the shift, since points are multiplied as row vectors.
    shift.m[3][0] = delta.x;
    shift.m[3][1] = delta.y;
    shift.m[3][2] = delta.z;
    transform(shift);
}

void Polyline::mirrorX(const point3d& p) {
    // translate(-p) x scale(-1, 1, 1) x translate(p), multiplied out.
    Matrix4 mirror = Matrix4::identity();
    mirror.m[0][0] = -1;
    // With p.x = 10, a point at x = 3 goes to -3 + 20 = 17.
    mirror.m[3][0] = 2 * p.x;
    transform(mirror);
}

void Polyline::rotate(const point3d& centre, double degrees) {
    const double a = degrees * 3.141592653589793 / 180;
    Matrix4 toOrigin = Matrix4::identity(), turn = Matrix4::identity(), back = Matrix4::identity();
    toOrigin.m[3][0] = -centre.x;
    toOrigin.m[3][1] = -centre.y;
    toOrigin.m[3][2] = -centre.z;
    back.m[3][0] = centre.x;
    back.m[3][1] = centre.y;
    back.m[3][2] = centre.z;
    turn.m[0][0] = std::cos(a);
    turn.m[0][1] = -std::sin(a);
    turn.m[1][0] = std::sin(a);
    turn.m[1][1] = std::cos(a);
    Matrix4 turned, whole;
    // The order matters: centre to the origin, turn, then back. With row vectors, 90 degrees about
    // the origin takes (1, 0) to (0, -1).
    toOrigin.multiply(turned, turn);
    turned.multiply(whole, back);
    transform(whole);
}

void Polyline::reverse() {
    std::reverse(points.begin(), points.begin() + n_points);
}

void Polyline::boundingBox(point3d& minimum, point3d& maximum) const {
    if (n_points < 1) {
        minimum = maximum = point3d{};
        return;
    }
    minimum = maximum = points[0];
    for (int i = 1; i < n_points; ++i) {
        for (double point3d::*q : {&point3d::x, &point3d::y, &point3d::z}) {
            minimum.*q = std::min(minimum.*q, points[i].*q);
            maximum.*q = std::max(maximum.*q, points[i].*q);
        }
    }
}

// Looks for the earliest segment that a later, non-adjacent one crosses, trying the later ones
// from the end backwards so that the widest loop wins. With 6 points, if segment 0-1 crosses 4-5,
// then j = 2 and i = 5 give start 1 and count 4: points 1 to 4, without the two loose ends. The
// crossing itself is not added as a point. Without a crossing the whole line is returned.
void Polyline::firstLoop(int& start, int& count) const {
    start = 0;
    count = n_points;
    if (n_points <= 3) {
        return;
    }
    point3d crossing;
    for (int j = 2; j + 2 <= n_points; ++j) {
        for (int i = n_points - 1; i > j; --i) {
            if (intersectSegments(points[j - 2], points[j - 1], points[i - 1], points[i], crossing)) {
                start = j - 1;
                count = i - j + 1;
                return;
            }
        }
    }
}

double Polyline::signedArea(bool firstLoopOnly) const {
    int start = 0, count = n_points;
    if (firstLoopOnly) {
        firstLoop(start, count);
    }
    return polygonArea(count, points.data() + start);
}

bool Polyline::containsPoint(const point3d& p, bool firstLoopOnly) const {
    int start = 0, count = n_points;
    if (firstLoopOnly) {
        firstLoop(start, count);
    }
    return pointInPolygon(p, count, points.data() + start);
}

bool isClosedPolyline(const Polyline& polyline) {
    return isClosedPolyline(polyline.n_points, polyline.points.data());
}

void normalizeVector(point3d& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector this short keeps its value, as dividing by a length near zero would give huge or
    // undefined components.
    if (length > 1e-6) {
        v = {v.x / length, v.y / length, v.z / length};
    }
}
