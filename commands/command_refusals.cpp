#include "commands/command_refusals.h"

#include "app/message_window.h"
#include "commands/job_execution_state.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"

void showRefusal(const char* text) {
    showMessage(catalogueText(kTextDomain, text), false, true, false);
}

bool controllerOrEstimateRunning() {
    // Only the GTK thread replaces g_controller, so it reads it without a guard. The estimate runs
    // the current job on a worker of its own: the job must not change or go meanwhile either.
    return (g_controller && g_controller->running) || g_simulation_in_progress;
}

bool refusedWhileRunning() {
    if (controllerOrEstimateRunning()) {
        showRefusal("Controller is running !");
        return true;
    }
    return false;
}
