// The working area a head needs before it cuts. A machine without shared working areas, and a
// simulation, always may cut; on a shared table the head waits for the master's grant.
#include "jobs/job.h"
#include "jobs/shared_area.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

bool Job::waitForWorkingArea(QorControl* controller) {
    return !currentPrefs()->shared_wa_enabled || controller->simulation ||
           waitForSharedWorkingArea(*this, *controller);
}
