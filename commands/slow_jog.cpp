/*
 * Brackets a jog-mode call with the controller's slowJog flag.
 */
#include "commands/slow_jog.h"

#include "commands/command_refusals.h"
#include "commands/jog_mode.h"
#include "control/controller.h"

void on_slow_jog_activate(GtkAction*, gpointer) {
    if (!g_controller || refusedWhileRunning()) {
        return;
    }
    g_controller->slowJog = true;
    on_jog_button_clicked(nullptr, nullptr);
    // Tested again because the global may be null after jog mode.
    if (g_controller) {
        g_controller->slowJog = false;
    }
}
