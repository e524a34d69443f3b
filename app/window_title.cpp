/*
 * Builds the title in a fixed buffer from the preferences' machine name; before the window or the
 * preferences exist, nothing changes.
 */
#include "app/window_title.h"

#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"

#include <gtk/gtk.h>

#include <cstdio>

void updateWindowTitle() {
    if (!g_main_window || !currentPrefs() || currentPrefs()->machine_name[0] == '\0') {
        return;
    }
    char title[1024];
    std::snprintf(title, sizeof title, "QorControl [%s]", currentPrefs()->machine_name);
    gtk_window_set_title(GTK_WINDOW(g_main_window), title);
}
