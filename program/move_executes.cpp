// The executes of the single moves outside a buffered path: a positioning move, homing and probing.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "program/action_context.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kTruncRadii = 5;

double currentToolRadius(const QorControl& controller) {
    const int tool = controller.currentTool;
    return tool > 0 && tool < QorControl::kTools ? controller.tools[tool].radius : 0;
}

// Moves t's X, Y, Z five tool radii back towards the machine; false when it is closer than that.
bool truncateTowardsMachine(const QorControl& controller, const PathPoint& machine, PathPoint& t) {
    const double r = currentToolRadius(controller);
    const double dx = machine.x - controller.toolOffset.x - t.x;
    const double dy = machine.y - controller.toolOffset.y - t.y;
    const double dz = machine.z - controller.toolOffset.z - t.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double back = kTruncRadii * r;
    if (d < back) {
        return false;
    }
    if (d > 0) {
        t.x += dx * back / d;
        t.y += dy * back / d;
        t.z += dz * back / d;
    }
    return true;
}

// The move is made all the same: the operator decides at the pause.
void warnOutsideLimits(QorControl* controller, int n, const PathPoint& p) {
    char text[256];
    snprintf(text, sizeof text,
             "Kinematics Warning: N%d Moving to location outside machine limits: X%lg Y%lg Z%lg", n, p.x, p.y,
             p.z);
    g_status_message.set(text);
    if (!controller->simulation) {
        controller->paused = true;
    }
}

// Ends a move made without the chain: TCP back with its length, the next path from the machine.
void resumeKinematics(ActionContext* context, double toolLength, bool switched) {
    g_kinematics_suspended = false;
    if (activeDhChain()) {
        context->tool_length = toolLength;
        context->kinematics_switched = context->kinematics_switched || switched;
    }
}

}  // namespace

bool moveToAction::execute(QorControl* controller, ActionContext* context) {
    const double toolLength = context->tool_length;
    if (skip_dh && tcpChain()) {
        g_kinematics_suspended = true;
        context->tool_length = 0;
    }
    PathPoint machine;
    controller->getPosition(machine);
    PathPoint t = context->completePoint(loc, machine, true);
    if (trunc && !truncateTowardsMachine(*controller, machine, t)) {
        resumeKinematics(context, toolLength, false);
        return passOver();
    }
    context->kinematics_switched = false;
    const PathPoint target = context->toMachine(t, *controller);
    if (tcpChain() && !controller->splineInterpolator && outsideSoftLimits(target)) {
        warnOutsideLimits(controller, t.n, target);
    }
    if (skip_dh) {
        resumeKinematics(context, toolLength, true);
    }
    context->block_nr = t.n;
    controller->moveToPoint(target, speed);
    controller->getPosition(context->curr_pos);
    done = true;
    return controller->checkStop(controller->mustHome);
}

bool moveHomeAction::execute(QorControl* controller, ActionContext* context) {
    resetAdjustmentOffsets(controller);
    if (axis_nr > 0) {
        controller->homeAxisByNumber(axis_nr);
    } else {
        controller->homeAll();
    }
    controller->getPosition(context->curr_pos);
    done = true;
    return controller->checkStop(controller->mustHome);
}

// The drives make the probing move; the target takes no workplane, frame or chain.
bool probeAction::execute(QorControl* controller, ActionContext* context) {
    PathPoint machine;
    controller->getPosition(machine);
    const PathPoint t = context->completePoint(loc, machine, true);
    context->block_nr = t.n;
    const point3d target{t.x + context->offset.x, t.y + context->offset.y,
                         t.z + context->offset.z + context->tool_length};
    point3d touched{t.x, t.y, t.z};
    const bool probed = controller->driveMoveTo(&target, &touched, t.f, finetune_in, appr_in);
    controller->getPosition(context->curr_pos);
    if (!probed && !controller->simulation) {
        controller->paused = true;
    }
    done = true;
    return controller->checkStop(controller->mustHome);
}
