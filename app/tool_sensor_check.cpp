#include "app/tool_sensor_check.h"

#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/controller_use.h"

void checkToolSensorInput() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    if (!prefs.use_toolbox || !prefs.tool_changing || !currentToolbox() ||
        prefs.check_tool_loaded_input < 0) {
        return;
    }
    ControllerUse use;
    if (!use || !use->driver) {
        return;
    }
    // A second reading, since one may catch the sensor as a tool settles in its holder.
    const unsigned input = unsigned(prefs.check_tool_loaded_input);
    if (use->driver->readInput(input, nullptr) || use->driver->readInput(input, nullptr)) {
        return;
    }
    currentToolbox()->setToolInUse(-1);
}
