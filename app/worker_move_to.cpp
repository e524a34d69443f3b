#include "app/worker_move_to.h"

#include "app/worker_threads.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

void moveToTarget(QorControl& controller, const PathPoint& point) {
    // The spline interpolator moves X, Y and Z only, so C is turned on its own first.
    if (!controller.splineInterpolator) {
        controller.moveToPoint(point, point.f);
        return;
    }
    controller.resetAxisOutputs();
    controller.positionCAxis(point.c, nullptr);
    if (!controller.checkStop(true)) {
        controller.moveTo(point3d{point.x, point.y, point.z}, point.f);
    }
}

bool moveToAndWait(double x, double y) {
    PathPoint point;
    if (g_controller) {
        g_controller->getPosition(point);
    }
    point.x = currentPrefs()->target_location_offset_x + x;
    point.y = currentPrefs()->target_location_offset_y + y;
    point.z = currentPrefs()->target_location_working_z;
    point.f = currentPrefs()->max_diameter_speed;
    point.s = 5000;
    point.n = 0;
    WorkerOptions options;
    options.busyRetryMs = kMoveBusyRetryMs;
    if (!runWorkerAndWait(options, [&point](QorControl& controller) { moveToTarget(controller, point); })) {
        return false;
    }
    // Without a controller nothing moved, and no stop check can say otherwise.
    return g_controller && !g_controller->checkStop(true);
}
