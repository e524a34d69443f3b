// The View menu's layout, grid and toolbar-style items. Radio items run their handler both when they
// are switched off and when they are switched on; these act only for the item that is now on.
#pragma once

#include <gtk/gtk.h>

// The work-area drawing draws the grid; only the Show Grid item changes it.
inline bool g_show_grid = false;

// "Expanded View": the normal layout.
void on_expanded_view_activate(GtkAction* action, gpointer data);
// "Show Both": icons and text on both toolbars.
void on_show_both1_activate(GtkAction* action, gpointer data);
// "Show Grid": g_show_grid follows the item, and the work area is drawn again.
void on_show_grid_activate(GtkAction* action, gpointer data);
