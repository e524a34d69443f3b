// The three Z heights of a head tool under Z control, edited in tool_elev_dialog: the approach
// height where the tool slows down before the material, the clearance above it for rapid moves and
// the cutting depth below it. From the jog dialog the approach starts at the head's Z (on the table
// top's grid, relative to it), from the menu at the stored approach height. The heights go into the
// preferences and the controller's copy, saved at exit. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu edit_tool_approach_depth1: asks the tool number, then as below.
void on_edit_tool_approach_depth1_activate(GtkAction* action, gpointer data);
// clicked of approach_button (tool 0: the controller's current tool, which must be the one chosen
// in the jog dialog); the menu with the tool 1..5 asked for.
void on_approach_button_clicked(GtkButton* button, gpointer tool);
