// The end of a run on a shared table: the head parks only where the master grants it the way. While
// the park position is taken the head keeps claiming where it stands (so the other head can finish),
// or, when both heads wait for each other, backs off out of the other areas.
#include "commands/parking.h"

#include "app/head_area_registration.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "control/status_message.h"
#include "jobs/shared_area.h"
#include "jobs/shared_area_client.h"

#include <libintl.h>

#include <memory>

namespace {

constexpr int kParkAttemptsPerStatus = 10;
constexpr double kParkRoundMs = 1000;
constexpr double kParkClearingMs = 2000;
constexpr int kParkBothWaiting = 2;

void waitParkRound(QorControl& controller, int attempt) {
    if (attempt % kParkAttemptsPerStatus == 0) {
        g_status_message.set(
            dgettext("qorcontrol", "Waiting shared work-area server: park position occupied."));
    }
    if (!g_shared_area_client || g_shared_area_client->waitingSharedWorkingAreas() < kParkBothWaiting) {
        registerHeadOnSharedArea(false, true);
        controller.clock.sleep(kParkRoundMs);
    } else {
        moveClearOfOtherAreas(controller);
        controller.clock.sleep(kParkClearingMs);
    }
}

// False when a stop came while waiting.
bool waitForParkPosition(QorControl& controller, const PathPoint& target) {
    for (int attempt = 0;; ++attempt) {
        const bool free = parkWayGranted(controller, xyz(target));
        if (controller.checkStop(true)) {
            return false;
        }
        if (free) {
            break;
        }
        waitParkRound(controller, attempt);
    }
    g_status_message.set(nullptr);
    return true;
}

}  // namespace

bool parkWayGranted(QorControl& controller, const point3d& target) {
    PathPoint position;
    controller.getPosition(position);
    const point3d head = xyz(position);
    point3d minimum = head, maximum = target;
    return g_shared_area_client &&
           g_shared_area_client->requestArea(controller.currentTool, head, minimum, maximum) &&
           minimum.x <= target.x && target.x <= maximum.x && minimum.y <= target.y && target.y <= maximum.y;
}

void moveToParkPosition(const PathPoint& target) {
    ControllerUse use;
    if (!use) {
        return;
    }
    QorControl& controller = *use.get();
    const bool shared = currentPrefs()->shared_wa_enabled;
    if (shared && !waitForParkPosition(controller, target)) {
        return;
    }
    controller.moveToPoint(target, kFastestFeed);
    if (shared) {
        registerHeadOnSharedArea(false, false);
    }
}
