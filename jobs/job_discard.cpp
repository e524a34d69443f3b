// The discard move after a cut piece.
#include "jobs/job_moves.h"

#include "control/controller.h"

#include <cstdlib>

void discardMove(QorControl* controller, const point3d& offset) {
    // The offset is added to the position read back from the controller, so the move is relative
    // to wherever the head stands.
    PathPoint target;
    controller->getPosition(target);
    target.x += offset.x;
    target.y += offset.y;
    target.z += offset.z;
    controller->moveToPoint(target, 10000);
    if (const char* delay = std::getenv("QORCONTROL_DISCARD_DELAY")) {
        const long milliseconds = std::strtol(delay, nullptr, 10);
        // An unset, zero, negative or non-numeric delay means no pause.
        if (milliseconds > 0) {
            controller->clock.sleep(double(milliseconds));
        }
    }
}
