// The runs of a cut line: in sections through the 3-D path planner, or whole through the 6-D one.
//
// Sections: the spline interpolator rounds every vertex it passes, so a line is cut at its corners
// and each piece runs as a path of its own, starting and ending at rest. A vertex is a corner when
// it bends more than the edge angle next to a segment of at least smoothCheckDist (unless corners
// are rounded), or more than the blend angle anywhere; next to a very long segment a slightly
// smaller bend counts too, and a limited C axis that would have to turn the long way round makes
// any vertex a corner. The tool dwells cornerDelay at corners of 90 degrees or more, half of it at
// blend corners. cornerSide tells the planner on which side of the line each section's corner lies.
// Units: mm, mm/s, radians.
#include "control/path_execution.h"
#include "geometry/angles.h"
#include "geometry/point_math.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

// Next to a segment longer than this many smoothCheckDist, gentle bends count as sharper.
constexpr double kLongSegments = 12;
constexpr double kLeastCornerRounding = 0.5;  // mm
// The 6-D run moves to its first record first when the axes stand farther from it than this.
constexpr double kAtStart = 0.01;

// The XY heading of v brought into C's range; 0 for a vector without XY part.
double rangeHeading(QorControl& c, const point3d& v) {
    return c.normalizeCAngle(planeLength(v) > kShortestLength ? std::atan2(v.y, v.x) : 0);
}

// The vertex's cosine as the corner tests see it.
double cornerCosine(QorControl& c, const point3d& a, const point3d& b, double la, double lb) {
    double cosine = dot(a, b) / (la * lb);
    const auto& cAxis = static_cast<const QorControlOrientationAxis&>(*c.axes[kAxisC]);
    if (c.tangentialTool && c.autoToolZ && cAxis.range != 0) {
        const double from = rangeHeading(c, a);
        const double to = cAxis.unwrapNear(rangeHeading(c, b), from);
        if (std::fabs(to - from) > kPi / 2) {
            cosine = 0;
        }
    }
    const double longest = kLongSegments * c.smoothCheckDist;
    if ((la > longest || lb > longest) && cosine >= c.cosMinEdgeAngle) {
        cosine -= (1 - c.cosMinEdgeAngle) / 2;
    }
    return cosine;
}

bool isCorner(const QorControl& c, double cosine, double la, double lb) {
    const bool edge = (la >= c.smoothCheckDist || lb >= c.smoothCheckDist) && cosine <= c.cosMinEdgeAngle &&
                      c.roundCorners < kLeastCornerRounding;
    return edge || cosine <= c.cosBlendAngle;
}

void dwellAtCorner(QorControl& c, double cosine) {
    if (cosine <= 0) {
        if (c.cornerDelay > 0) {
            c.waitMotionQueue(0);
        }
        c.delay(c.cornerDelay);
    } else if (cosine <= c.cosBlendAngle && c.cornerDelay > 0) {
        c.waitMotionQueue(0);
        c.delay(c.cornerDelay / 2);
    }
}

// The side of the closing corner of a tangential knife's closed line: the turn from the last
// segment into the first, unless that turn is too gentle to be an edge.
bool closingSide(const QorControl& c, const std::vector<point3d>& p) {
    const size_t n = p.size();
    const bool extendLeft = c.tools[c.currentTool].extendLeft;
    const point3d& first = p.front();
    const point3d& last = p.back();
    const bool closed3D =
        std::fabs(first.x - last.x) + std::fabs(first.y - last.y) + std::fabs(first.z - last.z) <
        kShortestLength;
    if (!c.tangentialTool || n <= 2 || !closed3D) {
        return !extendLeft;
    }
    const point3d a = difference(p[n - 1], p[n - 2]);
    const point3d b = difference(p[1], p[0]);
    bool side = planeCross(a, b) > 0;
    const double la = planeLength(a), lb = planeLength(b);
    if (side != extendLeft && la > kShortestLength && lb > kShortestLength &&
        dot(a, b) / (la * lb) > c.cosMinEdgeAngle) {
        side = !side;
    }
    return side;
}

double positionOf(const QorControlAxis& axis) {
    return double(axis.position) * axis.stepDistance;
}

}  // namespace

void runPathSections3D(QorControl& c, std::vector<point3d>& p, bool closed, double speed, bool slowFirst) {
    const int n = int(p.size());
    const bool toolSelected = c.currentTool > 0;
    const ToolRecord& tool = c.tools[c.currentTool];
    const bool toolZ = c.autoToolZ && toolSelected && tool.useZ;
    for (point3d& q : p) {
        q = sum(q, c.toolOffset);
        if (toolZ) {
            q.z = c.toolOffset.z + tool.depthAt(c.depthFactor);
        }
    }
    if (g_circular_knife && closed && n > 2) {
        c.cornerSide = planeCross(difference(p[0], p[size_t(n - 2)]), difference(p[1], p[0])) > 0;
    } else {
        c.cornerSide = !tool.extendLeft;
    }
    c.previousCornerSide = c.cornerSide;
    int m = 0;
    for (int j = 1; j + 1 < n; ++j) {
        const point3d a = difference(p[size_t(j)], p[size_t(j - 1)]);
        const point3d b = difference(p[size_t(j + 1)], p[size_t(j)]);
        const double la = length(a), lb = length(b);
        if (la < kShortestLength || lb < kShortestLength) {
            continue;
        }
        const double cosine = cornerCosine(c, a, b, la, lb);
        c.previousCornerSide = c.cornerSide;
        if (!isCorner(c, cosine, la, lb)) {
            continue;
        }
        c.cornerSide = closed ? planeCross(a, b) > 0 : !tool.extendLeft;
        if (toolSelected) {
            c.updateVacuumZones(p[size_t(m)]);
        }
        const double sectionSpeed = slowFirst ? tool.downSpeed : speed;
        slowFirst = false;
        c.movePath3D(j - m + 1, &p[size_t(m)], sectionSpeed, true, c.autoToolZ);
        if (c.checkStop(c.driver->resetPending())) {
            return;
        }
        dwellAtCorner(c, cosine);
        m = j;
    }
    if (toolSelected) {
        c.updateVacuumZones(p[size_t(m)]);
    }
    c.previousCornerSide = c.cornerSide;
    c.cornerSide = closingSide(c, p);
    c.movePath3D(n - m, &p[size_t(m)], speed, true, c.autoToolZ);
    if (c.checkStop(c.driver->resetPending())) {
        return;
    }
    c.pathLengthDone = 0;
    if (c.toolEnabled && c.autoToolZ) {
        c.disableTool(false);
    } else {
        c.pollAlarms(false, true);
    }
    if (c.isRecording()) {
        c.recordFollowingError();
    }
}

void runOrientedPath6D(QorControl& c, const std::vector<point3d>& p, double speed, double limit) {
    const bool toolSelected = c.currentTool > 0;
    const ToolRecord& tool = c.tools[c.currentTool];
    if (toolSelected) {
        speed = std::min(speed, tool.speedLimit);
    }
    std::vector<PathPoint> points = c.buildOrientedPath(int(p.size()), p.data(), speed);
    if (points.empty()) {
        return;
    }
    if (sixAxisDistance(positionLessCorrection(c), points.front()) > kAtStart) {
        c.moveToPoint(points.front(), limit);
    }
    if (c.checkStop(false)) {
        return;
    }
    if (c.autoToolZ && !c.toolEnabled) {
        c.enableTool(false);
    }
    if (c.checkStop(false)) {
        return;
    }
    if (c.autoToolZ && toolSelected && !tool.forceAB && tool.useToolScripts) {
        const QorControlAxis& axisA = *c.axes[kAxisA];
        const QorControlAxis& axisB = *c.axes[kAxisB];
        for (PathPoint& q : points) {
            if (axisA.enabled) {
                q.a = positionOf(axisA) - c.correctionApplied.a;
            }
            if (axisB.enabled) {
                q.b = positionOf(axisB) - c.correctionApplied.b;
            }
        }
    }
    points.front() = positionLessCorrection(c);
    c.movePath6D(int(points.size()), points.data(), true);
    if (c.toolEnabled && c.autoToolZ) {
        c.disableTool(false);
    }
}
