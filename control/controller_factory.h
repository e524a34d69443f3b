// The controller factory: the class follows the configured interface type.
#pragma once

#include "control/controller.h"

#include <memory>

// A new controller for prefs: a bus-drive controller for driver_type 0 (Null Driver), 3
// (QorBUS-Serial) and 4 (QorBUS-UDP), a pulse controller over a Null Driver for any other value;
// then the soft-PLC program when plc_enabled is set, and the warehouse tools when use_toolbox is set
// (the active ones, then the one in use). The caller puts it into g_controller after
// destroying the old one.
std::unique_ptr<QorControl> createController(const QorControlPrefs& prefs);
