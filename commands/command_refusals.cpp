#include "commands/command_refusals.h"

#include "app/message_window.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"

void showRefusal(const char* text) {
    showMessage(catalogueText(kTextDomain, text), false, true, false);
}

bool refusedWhileRunning() {
    // Only the GTK thread replaces g_controller, so it reads it without a guard.
    if (g_controller && g_controller->running) {
        showRefusal("Controller is running !");
        return true;
    }
    return false;
}
