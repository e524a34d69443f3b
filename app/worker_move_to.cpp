#include "app/worker_move_to.h"

#include "app/worker_threads.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

#include <memory>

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

namespace {

// Where the head stands, with the target plus the camera's offsets at its working height.
PathPoint cameraTarget(QorControl& controller, double x, double y) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    PathPoint point;
    controller.getPosition(point);
    point.x = prefs->target_location_offset_x + x;
    point.y = prefs->target_location_offset_y + y;
    point.z = prefs->target_location_working_z;
    point.f = prefs->max_diameter_speed;
    point.s = 5000;
    point.n = 0;
    return point;
}

}  // namespace

bool moveToAndWait(WindowHold& hold, double x, double y) {
    // The holding worker reads the position and makes the stop check, so a pending stop is performed by
    // the thread that moves.
    bool stopped = true;
    hold.run([x, y, &stopped](QorControl& controller) {
        moveToTarget(controller, cameraTarget(controller, x, y));
        stopped = controller.checkStop(true);
    });
    return !stopped;
}
