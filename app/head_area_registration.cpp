/*
 * Asks the shared-area client for the spot where the head stands, unless the controller or the
 * preferences settle the answer first.
 */
#include "app/head_area_registration.h"

#include "app/message_window.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/shared_area_client.h"

#include <libintl.h>

bool registerHeadOnSharedArea(bool report, bool any_state) {
    QorControl* controller = g_controller;
    // Tested before the preference, so a head that must home is refused even on an unshared table.
    if (!controller || (!any_state && controller->running) || controller->mustHome) {
        return false;
    }
    if (!currentPrefs()->shared_wa_enabled) {
        return true;
    }
    PathPoint position;
    controller->getPosition(position);
    const point3d point{position.x, position.y, position.z};
    point3d minimum = point;
    // Both corners start at the head's position, an area of no size.
    point3d maximum = point;
    const int tool = any_state ? -1 : controller->currentTool;
    if (g_shared_area_client && g_shared_area_client->requestArea(tool, point, minimum, maximum)) {
        return true;
    }
    if (report) {
        showMessage(dgettext("qorcontrol", "Cannot register current position on shared server"), false, true,
                    false);
    }
    return false;
}
