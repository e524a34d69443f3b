// A polyline as six-axis records for the 6-D planner, with the tool's A, B and C.
//
// A and B hold what the tool forces, or where the axes stand when the tool follows Z, else 0. With a
// tangential tool each record's C is the heading of the outgoing direction, brought near a
// reference angle (C's lower limit, or its upper one for a clockwise path, so a whole contour turns
// one way without meeting a limit) and then into the axis's limits; its X, Y sit where the head
// must be for the tip to be on the point. At a corner the knife should arrive with its old heading
// and turn in place, so a record with the old C is put just before the corner. Records take the
// feed F, the spindle channel's last raw value as S, and N 0. At most one record is added per inner
// point, hence the room for 2 n. Units: mm and radians.
#include "control/controller.h"
#include "geometry/angles.h"
#include "geometry/point_math.h"
#include "geometry/tolerance.h"

#include <cmath>

using namespace point_math;

namespace {

point3d planeDirection(const point3d& from, const point3d& to) {
    return {to.x - from.x, to.y - from.y, 0};
}

// Cosine of the XY angle between two directions; 1 when either is too short to have one.
double planeCosine(const point3d& in, const point3d& out) {
    const double a = length(in), b = length(out);
    return (a < kShortestLength || b < kShortestLength) ? 1 : dot(in, out) / (a * b);
}

// The axis's position less the correction already applied, or 0 when it is off.
double correctedPosition(const QorControlAxis& axis, double applied) {
    return axis.enabled ? double(axis.position) * axis.stepDistance - applied : 0;
}

}  // namespace

std::vector<PathPoint> QorControl::buildOrientedPath(int n, const point3d* points, double f) {
    std::vector<PathPoint> out;
    if (n < 1) {
        return out;
    }
    out.reserve(2 * size_t(n));
    const ToolRecord* tool = currentTool > 0 ? &tools[currentTool] : nullptr;
    PathPoint base = restingPathPoint();
    base.f = f;
    base.s = intensityChannels[intensityChannel].lastValue;
    if (tool && tool->forceAB) {
        base.a = axes[kAxisA]->enabled ? tool->forceA : 0;
        base.b = axes[kAxisB]->enabled ? tool->forceB : 0;
    } else if (autoToolZ) {
        base.a = correctedPosition(*axes[kAxisA], correctionApplied.a);
        base.b = correctedPosition(*axes[kAxisB], correctionApplied.b);
    }
    const bool slowEntry = tool && tool->limitZEntrySpeed && axes[kAxisZ]->enabled && n > 2;
    const bool oriented = tool && tangentialTool;

    const auto& c = static_cast<const QorControlOrientationAxis&>(*axes[kAxisC]);
    const double turn = c.symmetric ? kPi : 2 * kPi;
    double reference = oriented && pathWindingArea(n, points) < 0 ? c.maxLimit : c.minLimit;
    point3d outgoing;
    for (int i = 0; i < n; ++i) {
        PathPoint record = base;
        record.x = points[i].x;
        record.y = points[i].y;
        record.z = points[i].z;
        if (slowEntry && i < 2) {
            record.f = tool->downSpeed;
        }
        if (!oriented) {
            out.push_back(record);
            continue;
        }
        if (i + 1 < n) {
            outgoing = difference(points[i + 1], points[i]);
        }
        double h = heading(outgoing, pathBuffers.lastHeading);
        if (h - reference > turn / 2) {
            h -= turn;
        }
        if (reference - h > turn / 2) {
            h += turn;
        }
        if (c.range != 0) {
            while (c.minLimit > cOffset + h) {
                h += turn;
            }
            while (c.maxLimit < cOffset + h) {
                h -= turn;
            }
        }
        reference = normalizeCAngle(h);
        record.c = reference;
        const point3d tip = offsetAlongTangent(points[i], outgoing);
        record.x = tip.x;
        record.y = tip.y;
        record.z = tip.z;
        if (i > 0 && i + 1 < n) {
            const point3d incoming = planeDirection(points[i - 1], points[i]);
            const double inLength = length(incoming);
            const double cosine = planeCosine(incoming, planeDirection(points[i], points[i + 1]));
            if ((inLength > 10 * smoothCheckDist && cosine < 0.999) ||
                (inLength > filterPrecision && cosine < cosMinEdgeAngle)) {
                PathPoint turnRecord = record;
                turnRecord.x -= incoming.x / inLength * filterPrecision / 2;
                turnRecord.y -= incoming.y / inLength * filterPrecision / 2;
                turnRecord.c = out.back().c;
                out.push_back(turnRecord);
            }
        }
        out.push_back(record);
    }
    return out;
}
