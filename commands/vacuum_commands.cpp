#include "commands/vacuum_commands.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

namespace {

// Only the GTK thread replaces g_controller, so it reads it without a guard.
QorControl* idleVacuumController() {
    if (!g_controller || g_controller->running || currentPrefs()->n_vacuum_areas <= 0) {
        return nullptr;
    }
    return g_controller;
}

}  // namespace

void on_enable_vacuum_activate(GtkAction*, gpointer) {
    if (QorControl* controller = idleVacuumController()) {
        controller->updateVacuumAtCurrentPosition();
    }
}

void on_disable_vacuum_activate(GtkAction*, gpointer) {
    if (QorControl* controller = idleVacuumController()) {
        controller->vacuumOff();
    }
}
