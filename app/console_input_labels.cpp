/*
 * Walks the console dialog's buttons and the preference rows in step, so that one row gives a
 * button both its text and its visibility.
 */
#include "app/console_input_labels.h"

#include "app/widget_lookup.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"

#include <gtk/gtk.h>

#include <cstdio>

void updateConsoleInputLabels() {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    if (!g_console_dialog || !prefs) {
        return;
    }
    for (int row = 0; row < QorControlPrefs::kConsoleInputs; ++row) {
        char name[24];
        std::snprintf(name, sizeof name, "input%d", row + 1);
        GtkWidget* button = lookup_widget(g_console_dialog, name);
        if (!button) {
            return;
        }
        // Hidden first, so a row that is not enabled needs no branch of its own; input1 takes row
        // 0.
        gtk_widget_hide(button);
        const auto& label = prefs->console_input_label[row];
        gtk_button_set_label(GTK_BUTTON(button), label ? label->c_str() : "");
        if (prefs->console_input_enabled[row]) {
            gtk_widget_show(button);
        }
    }
}
