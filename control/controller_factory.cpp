/*
 * Picks the controller class from the preferences, then hands the finished controller to the
 * toolbox before returning it to the caller.
 */
#include "control/controller_factory.h"

#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller_feed.h"
#include "control/plc_host.h"
#include "control/tool_changes.h"
#include "platform/program_log.h"

std::unique_ptr<QorControl> createController(const QorControlPrefs& prefs) {
    std::unique_ptr<QorControl> controller;
    const int type = prefs.driver_type;
    // Must match the types QorControlFeed::makeMainDriver handles: any other value there, such as
    // 1, ends the program.
    if (type == 0 || type == 3 || type == 4) {
        controller = std::make_unique<QorControlFeed>(prefs, false);
    } else {
        controller = std::make_unique<QorControl>(prefs, false);
    }
    // A failed load is only logged; the controller is still returned.
    if (prefs.plc_enabled && !loadPlcProgram(prefs.plc_program_file)) {
        fputs("Error loading plc program.\n", g_log_file);
    }
    if (prefs.use_toolbox && currentToolbox()) {
        applyAll(*currentToolbox(), controller.get());
        applyTool(*currentToolbox(), controller.get(), currentToolbox()->tool_in_use);
    }
    return controller;
}
