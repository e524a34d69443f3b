// The executes of tool compensation and of the workplane.
#include "control/controller.h"
#include "platform/program_log.h"
#include "program/action_context.h"
#include "program/machine_actions.h"

#include <cstdio>

bool toolCompAction::execute(QorControl* controller, ActionContext* context) {
    if (tcpChain()) {
        // The chain carries the tool; a second length or radius would count it twice.
        fprintf(g_log_file, "Tool L/R compensation disabled when using TCP\n");
        return false;
    }
    if (disable) {
        controller->toolOffset.z = 0;
    } else {
        controller->applyToolOffsets(true);
    }
    const int tool = controller->currentTool;
    const double radius = tool > 0 && tool < QorControl::kTools ? controller->tools[tool].radius : 0;
    context->tool_radius = radius * side;
    context->tool_length = lenght;
    context->tool_comp = !disable;
    return passOver();
}

bool workPlanAction::execute(QorControl* controller, ActionContext* context) {
    PathPoint machine;
    controller->getPosition(machine);
    takePlane(context, machine, true);
    return passOver();
}

void workPlanAction::takePlane(ActionContext* context, const PathPoint& machine, bool useTcp) const {
    // Completed in the plane in force until now: the new plane's own unset origin would leave them
    // unset.
    const point3d origin = context->mapPoint3({plane.X0, plane.Y0, plane.Z0}, machine, useTcp);
    const point3d offset = context->mapPoint3({plane.OffX, plane.OffY, plane.OffZ}, machine, useTcp);
    context->workplane = plane;
    WorkFrame& frame = context->workplane;
    frame.X0 = origin.x;
    frame.Y0 = origin.y;
    frame.Z0 = origin.z;
    frame.OffX = offset.x;
    frame.OffY = offset.y;
    frame.OffZ = offset.z;
    context->offset.x = 0;
    context->offset.y = 0;
    context->offset.z = 0;
}
