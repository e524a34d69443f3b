// Directions and tool orientation along a path: the start tangent, headings, the tangential tool's
// offsets, the C angle the knife takes at each point, and the six-axis records of an oriented path.
//
// A tangential knife points along the path, so its C angle is the heading of the outgoing XY
// direction, kept within the C axis's limits: a symmetric blade may turn by half a turn instead of a
// whole one. The tool's tip sits toolTangentialOffset ahead of and toolNormalOffset to the right of
// the C axis, so the head runs that far behind and to the left of the path. Units: mm and radians.
#include "control/controller.h"
#include "geometry/angles.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"
#include "geometry/tolerance.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

constexpr int kStartPoints = 8;  // the start tangent looks no further than this

const QorControlOrientationAxis& cAxisOf(const QorControl& control) {
    return static_cast<const QorControlOrientationAxis&>(*control.axes[kAxisC]);
}

}  // namespace

double heading(const point3d& v, double& lastHeading) {
    if (planeLength(v) > kShortestLength) {
        lastHeading = std::atan2(v.y, v.x);
    }
    return lastHeading;
}

double pathWindingArea(int n, const point3d* points) {
    const bool open = n > 0 && planeDistance(points[0], points[n - 1]) > kShortestLength;
    if (open && n > 3) {
        point3d crossing;
        for (int i = 1; i < n; ++i) {
            for (int b = n - 1; b >= i + 2; --b) {
                if (intersectSegments(points[i - 1], points[i], points[b - 1], points[b], crossing)) {
                    return polygonArea(b - i, points + i);
                }
            }
        }
    }
    return polygonArea(n, points);
}

double ToolRecord::depthAt(double fraction) const {
    if (downZ == upZ) {
        return approachZ + materialThickness;
    }
    return (approachZ + materialThickness) * (1 - fraction) + downZ * fraction;
}

double QorControlOrientationAxis::unwrapNear(double angle, double current) const {
    if (range == 0 || !fixedLimits) {
        return angle;
    }
    while (angle > current + kPi && angle - 2 * kPi >= minLimit) {
        angle -= 2 * kPi;
    }
    while (angle < current - kPi && angle + 2 * kPi <= maxLimit) {
        angle += 2 * kPi;
    }
    return angle;
}

// One correction each way: the planners hand in headings within a turn of the limits.
double QorControl::normalizeCAngle(double angle) {
    const QorControlOrientationAxis& c = cAxisOf(*this);
    if (c.symmetric) {
        if (angle < c.minLimit - 2e-6) {
            angle += kPi;
        }
        if (angle > c.maxLimit + 2e-6) {
            angle -= kPi;
        }
        return angle;
    }
    if (angle < c.minLimit) {
        angle += 2 * kPi;
    }
    if (angle > c.maxLimit) {
        angle -= 2 * kPi;
    }
    return angle;
}

double QorControl::clampZ(double z) {
    const QorControlAxis& axis = *axes[kAxisZ];
    return std::max(std::min(z, axis.maxLimit), axis.minLimit);
}

double QorControl::currentCAngle() {
    const QorControlAxis& c = *axes[kAxisC];
    return c.enabled ? double(c.position) * c.stepDistance - cOffset : 0;
}

// The mean direction of the path's first points, up to its first edge (a bend sharper than
// cosMinEdgeAngle), so a knife starts along the path rather than along a short first segment.
point3d QorControl::startTangent(int n, const point3d* points) {
    if (n <= 1) {
        return {};
    }
    if (n == 2) {
        return difference(points[1], points[0]);
    }
    point3d start[kStartPoints];
    int count = 0;
    start[count++] = points[0];
    for (int i = 1; i < n && count < kStartPoints; ++i) {
        start[count++] = points[i];
        if (i + 1 >= n) {
            break;
        }
        const point3d in = difference(points[i], points[i - 1]);
        const point3d out = difference(points[i + 1], points[i]);
        const double inLength = planeLength(in), outLength = planeLength(out);
        if (inLength > kShortestLength && outLength > kShortestLength &&
            dot(in, out) / (inLength * outLength) < cosMinEdgeAngle) {
            if (i == 1) {
                return difference(points[1], points[0]);
            }
            break;
        }
    }
    SplineFit fit;
    if (!fitSpline(count, start, nullptr, fit)) {
        return difference(points[1], points[0]);
    }
    return averageTangent(0, 0, count, fit, false);
}

point3d QorControl::offsetAlongTangent(const point3d& p, const point3d& tangent) {
    const double size = planeLength(tangent);
    point3d u = pathBuffers.lastDirection;
    if (size < kShortestLength) {
        fputs("NULL TANGENT\n", g_log_file);
    } else {
        u = {tangent.x / size, tangent.y / size, 0};
        const float angle = float(std::atan2(tangent.y, tangent.x));
        if (cAxisOf(*this).symmetric && float(normalizeCAngle(angle)) != angle) {
            u = scaled(u, -1);  // the blade works the other way round
        }
        pathBuffers.lastDirection = u;
    }
    return {p.x + toolTangentialOffset * u.x + toolNormalOffset * u.y,
            p.y + toolTangentialOffset * u.y - toolNormalOffset * u.x, p.z};
}

// An inclined blade enters the material ahead of or behind its axis by tan(entryAngle) times the
// cut's depth, across the direction of travel.
point3d QorControl::entryAngleOffset(const point3d& tangent, int tool) {
    if (tool < 1 || tool >= kTools || !tools[tool].useZ || !tools[tool].tangential) {
        return {};
    }
    const ToolRecord& t = tools[tool];
    const double depth = (t.materialThickness + t.upZ) - t.depthAt(1);
    const double size = planeLength(tangent);
    if (depth == 0 || std::fabs(t.entryAngle) < kShortestLength || size < kShortestLength) {
        return {};
    }
    const double f = std::tan(t.entryAngle) * depth / size;
    return {f * tangent.y, -f * tangent.x, 0};
}
