/*
 * The handlers read the state the action now has and pass it on to the layout, the toolbars or the
 * grid flag.
 */
#include "app/view_menu.h"

#include "app/layout_mode.h"
#include "app/work_area_view.h"

namespace {

bool isOn(GtkAction* action) {
    return gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(action));
}

}  // namespace

void on_expanded_view_activate(GtkAction* action, gpointer) {
    if (isOn(action)) {
        setLayoutMode(1);
    }
}

void on_show_both1_activate(GtkAction* action, gpointer) {
    if (isOn(action)) {
        setToolbarStyle(GTK_TOOLBAR_BOTH);
    }
}

void on_show_grid_activate(GtkAction* action, gpointer) {
    g_show_grid = isOn(action);
    // Without a drawing area only the flag changes.
    if (g_drawing_area) {
        gtk_widget_queue_draw(g_drawing_area);
    }
}
