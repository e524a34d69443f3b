// Arcs and helices of G2 and G3 in the current plane, cut into the point buffer in steps of 0.04
// radians (at least 8 steps; finer on large radii so that the chord error stays small). The helix
// axis and the rotary axes move linearly with the angle.
#include "config/qorcontrol_prefs.h"
#include "geometry/point_math.h"
#include "program/cnc_program.h"

#include <cmath>

using namespace point_math;

namespace {

constexpr double kStep = 0.04;  // radians
constexpr int kMinSteps = 8;
constexpr double kFineRadius = 25;         // mm: above it the step halves
constexpr double kFinerRadius = 100;       // mm: above it the step is cut by five more
constexpr double kNearZero = 1e-6;         // mm
constexpr double kSameEnds = 0.001;        // mm: an arc ending where it starts is a full circle...
constexpr double kFullCircleRadius = 0.1;  // ...unless it is this small
constexpr double kTurnSlack = 1e-5;        // radians

// The plane's in-plane axes (first, second), its helix axis and its normal, as indices of x, y, z.
struct Plane {
    int first, second, helix;
    point3d normal;
    bool reversed;  // the XZ plane is seen from below
};

const Plane kPlanes[3] = {
    {0, 1, 2, {0, 0, 1}, false},  // XY
    {0, 2, 1, {0, 1, 0}, true},   // XZ
    {1, 2, 0, {1, 0, 0}, false},  // YZ
};

double& axis(point3d& p, int i) {
    return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

double axis(const point3d& p, int i) {
    return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

point3d cross(const point3d& a, const point3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

const Plane& planeOf(int plane) {
    return kPlanes[plane >= 0 && plane < 3 ? plane : 0];
}

bool inPlaneFinite(const point3d& p, const Plane& plane) {
    return std::isfinite(axis(p, plane.first)) && std::isfinite(axis(p, plane.second));
}

}  // namespace

void CncProgram::fillUnsetHelix(point3d* p) const {
    const int helix = planeOf(plane).helix;
    if (std::isnan(axis(*p, helix))) {
        axis(*p, helix) = axis(currentPrefs()->home_pos, helix);
    }
}

double CncProgram::arcSweep(point3d s, point3d c, point3d e) const {
    const Plane& pl = planeOf(plane);
    // An arc before X and Y are known has no angle.
    if (!inPlaneFinite(s, pl) || !inPlaneFinite(c, pl) || !inPlaneFinite(e, pl)) {
        return 0;
    }
    fillUnsetHelix(&s);
    fillUnsetHelix(&c);
    fillUnsetHelix(&e);
    const bool clockwise = motion_mode == 2;
    const point3d u = difference(s, c), v = difference(e, c);
    const double u1 = axis(u, pl.first), u2 = axis(u, pl.second), v1 = axis(v, pl.first),
                 v2 = axis(v, pl.second);
    const double uLength = std::hypot(u1, u2), vLength = std::hypot(v1, v2);
    if (uLength == 0 || vLength == 0) {
        return 0;
    }
    if (distance(s, e) < kSameEnds && distance(s, c) > kFullCircleRadius) {
        return clockwise ? -2 * M_PI : 2 * M_PI;
    }
    const double cosine = (u1 * v1 + u2 * v2 + axis(u, pl.helix) * axis(v, pl.helix)) / (uLength * vLength);
    double angle = cosine < -1 ? M_PI : cosine > 1 ? 0 : std::acos(cosine);
    const double turn = u1 * v2 - u2 * v1;
    if ((turn < 0) != pl.reversed && turn != 0) {
        angle = -angle;
    }
    if (clockwise && angle > -kTurnSlack) {
        angle -= 2 * M_PI;
    } else if (!clockwise && angle < kTurnSlack) {
        angle += 2 * M_PI;
    }
    return angle;
}

point3d CncProgram::arcCenter(point3d s, point3d e, double radius) const {
    fillUnsetHelix(&s);
    fillUnsetHelix(&e);
    const point3d h = scaled(difference(s, e), 0.5);
    double d = length(h);
    if (d < kNearZero || d > std::fabs(radius)) {
        d = std::fabs(radius);
    }
    const double t = std::sqrt(radius * radius - d * d);
    double k = d > 0 ? t / d : 0;
    const bool clockwise = motion_mode == 2;
    if (!((clockwise && radius > 0) || (!clockwise && radius < 0))) {
        k = -k;
    }
    return sum(scaled(sum(s, e), 0.5), scaled(cross(planeOf(plane).normal, h), k));
}

void CncProgram::appendArc(const point3d& centreGiven, double sweep, const PathPoint& endGiven) {
    if (point_buffer.count == 0) {
        return;
    }
    const Plane& pl = planeOf(plane);
    const PathPoint p0 = point_buffer.points[size_t(point_buffer.count) - 1];
    point3d start = xyz(p0), centre = centreGiven, end = xyz(endGiven);
    // An arc that ends on an unset helix axis leaves its points unset there too.
    const bool helixUnset = std::isnan(axis(end, pl.helix));
    fillUnsetHelix(&start);
    fillUnsetHelix(&centre);
    fillUnsetHelix(&end);
    const point3d r = difference(start, centre);
    const double rho = length(difference(r, scaled(pl.normal, dot(r, pl.normal))));
    // A sweep of 0 or one that is no number (an arc before X and Y are known) adds nothing.
    if (!std::isfinite(sweep) || sweep == 0 || !(length(r) >= kNearZero) || !(rho >= kNearZero)) {
        return;
    }
    const double turn = std::fabs(sweep);
    int steps = int(turn / kStep + 1);
    double step = kStep;
    if (steps < kMinSteps) {
        steps = kMinSteps;
        step = turn / 8.1;
    }
    if (rho > kFineRadius) {
        step /= 2;
        steps *= 2;
        if (rho > kFinerRadius) {
            step /= 5;
            steps *= 5;
        }
    }
    const point3d side = cross(pl.normal, r);
    const double helixStep = (axis(end, pl.helix) - axis(start, pl.helix)) / steps;
    const double abcStep[3] = {(endGiven.a - p0.a) / steps, (endGiven.b - p0.b) / steps,
                               (endGiven.c - p0.c) / steps};
    for (int k = 1; k * step <= turn - step / 2; ++k) {
        if (pointBufferNearlyFull()) {
            growPointBuffer();
        }
        // A buffer that can grow no more ends its path; the arc goes on in the next one.
        if (point_buffer.count >= point_buffer.capacity()) {
            flushPath();
        }
        const double angle = std::copysign(k * step, sweep);
        point3d at = sum(centre, sum(scaled(r, std::cos(angle)), scaled(side, std::sin(angle))));
        axis(at, pl.helix) = helixUnset ? NAN : axis(start, pl.helix) + k * helixStep;
        PathPoint p = endGiven;
        p.x = at.x;
        p.y = at.y;
        p.z = at.z;
        p.a = p0.a + k * abcStep[0];
        p.b = p0.b + k * abcStep[1];
        p.c = p0.c + k * abcStep[2];
        p.n = (p0.n + endGiven.n) / 2;
        if (!appendPoint(p)) {
            return;  // the read failed
        }
    }
    if (point_buffer.count >= point_buffer.capacity()) {
        flushPath();
    }
    appendPoint(endGiven);
}
