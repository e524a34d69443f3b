#include "app/worker_move_to.h"

#include "app/worker_threads.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

namespace {

// Another move may still be finishing: it gets this long before the new one is refused.
constexpr int kMoveBusyRetryMs = 1000;
constexpr int kMoveWaitSleepMs = 10;

// The worker's own copy: the request lives on the caller's stack.
PathPoint moveRequestPoint(const MoveRequest& request) {
    PathPoint point{request.x, request.y, request.z, request.a, request.b, request.c};
    point.f = request.speed;
    point.s = 5000;
    point.n = 0;
    return point;
}

// The spline interpolator moves X, Y and Z only, so C is turned on its own first.
void moveToRequest(QorControl& controller, const PathPoint& point) {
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

}  // namespace

void* moveToThread(void* argument) {
    const PathPoint point = moveRequestPoint(*static_cast<const MoveRequest*>(argument));
    WorkerOptions options;
    options.busyRetryMs = kMoveBusyRetryMs;
    runWorker(options, [&point](QorControl& controller) { moveToRequest(controller, point); });
    return nullptr;
}

bool moveToAndWait(double x, double y) {
    PathPoint position;
    if (g_controller) {
        g_controller->getPosition(position);
    }
    MoveRequest request;
    request.x = currentPrefs()->target_location_offset_x + x;
    request.y = currentPrefs()->target_location_offset_y + y;
    request.z = currentPrefs()->target_location_working_z;
    request.a = position.a;
    request.b = position.b;
    request.c = position.c;
    request.speed = currentPrefs()->max_diameter_speed;
    if (!runWorkerAndWait(moveToThread, &request, WorkerWait::Started, kMoveWaitSleepMs)) {
        return false;
    }
    // Without a controller nothing moved, and no stop check can say otherwise.
    return g_controller && !g_controller->checkStop(true);
}
