// The point moves: X, Y, Z to a point, and all six axes to a point.
//
// With the spline interpolator a point move is a positioning path of two points (or, with C, a line
// move that turns C on the way and a C turn to finish); with vector blending it is a six-axis path
// of two points from where the axes stand. Targets outside the limits are clamped, never refused.
// The speed is clamped to at most 10000 mm/s and at least the start speed. Units: mm, mm/s, radians.
#include "control/path_execution.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoMove = 1e-6;          // mm, summed over X, Y, Z
constexpr double kNoSixAxisMove = 0.001;  // six-axis distance

double PathPoint::*const kSixFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                         &PathPoint::a, &PathPoint::b, &PathPoint::c};

double clampedSpeed(const QorControl& c, double v) {
    return v > kFastestFeed ? kFastestFeed : std::max(c.startSpeed, v);
}

double limited(double value, const QorControlAxis& axis) {
    if (value < axis.minLimit) {
        return axis.minLimit;
    }
    return value > axis.maxLimit ? axis.maxLimit : value;
}

// p clamped into the X, Y, Z limits, with the tool offset added: where the head must go.
point3d headTarget(const QorControl& c, double x, double y, double z) {
    return {limited(x, *c.axes[kAxisX]) + c.toolOffset.x, limited(y, *c.axes[kAxisY]) + c.toolOffset.y,
            limited(z, *c.axes[kAxisZ]) + c.toolOffset.z};
}

double axisAt(const QorControl& c, ControlAxisIndex i) {
    const QorControlAxis& axis = *c.axes[i];
    return double(axis.position) * axis.stepDistance;
}

}  // namespace

void QorControl::moveTo(const point3d& target, double speed) {
    if (splineInterpolator) {
        const point3d path[2] = {{axisAt(*this, kAxisX), axisAt(*this, kAxisY), axisAt(*this, kAxisZ)},
                                 headTarget(*this, target.x, target.y, target.z)};
        const double moved = std::fabs(path[1].x - path[0].x) + std::fabs(path[1].y - path[0].y) +
                             std::fabs(path[1].z - path[0].z);
        if (moved >= kNoMove) {
            movePath3D(2, path, clampedSpeed(*this, speed), false, false);
        }
        pollAlarms(false, true);
        return;
    }
    PathPoint point = restingPathPoint();
    point.x = target.x;
    point.y = target.y;
    point.z = target.z;
    const bool forced = currentTool > 0 && tools[currentTool].forceAB;
    for (const ControlAxisIndex i : {kAxisA, kAxisB}) {
        const QorControlAxis& axis = *axes[i];
        double& value = i == kAxisA ? point.a : point.b;
        if (!axis.enabled) {
            continue;
        }
        if (forced) {
            value = i == kAxisA ? tools[currentTool].forceA : tools[currentTool].forceB;
        } else if (autoToolZ) {
            value = axisAt(*this, i) - (i == kAxisA ? correctionApplied.a : correctionApplied.b);
        }
    }
    moveToPoint(point, speed);
}

void QorControl::moveToPoint(const PathPoint& target, double speed) {
    if (splineInterpolator) {
        if (!axes[kAxisC]->enabled) {
            moveTo({target.x, target.y, target.z}, speed);
            return;
        }
        moveLine3D(headTarget(*this, target.x, target.y, target.z), speed, true, target.c);
        positionCAxis(target.c, nullptr);
        return;
    }
    PathPoint path[2] = {positionLessCorrection(*this), target};
    path[0].f = path[1].f = clampedSpeed(*this, speed);
    if (sixAxisDistance(path[0], path[1]) > kNoSixAxisMove) {
        movePath6D(2, path, false);
    }
}

PathPoint positionLessCorrection(QorControl& c) {
    PathPoint here = restingPathPoint();
    c.getPosition(here);
    for (double PathPoint::*field : kSixFields) {
        here.*field -= c.correctionApplied.*field;
    }
    return here;
}

double sixAxisDistance(const PathPoint& a, const PathPoint& b) {
    double squares = 0;
    for (double PathPoint::*field : kSixFields) {
        const double d = b.*field - a.*field;
        squares += d * d;
    }
    return std::sqrt(squares);
}
