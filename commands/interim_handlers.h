// Operator commands of the main window whose work is not built yet. Each body only writes
// "interim handler: NAME" to the program log; the issue that builds a command deletes its body here.
#pragma once

#include <gtk/gtk.h>

// The start's material measurement.
void on_auto_measure_material_thickness_activate(GtkAction* action, gpointer data);
// What the periodic timers start: the tool measurements after a run.
void on_auto_measure_tool_length1_activate(GtkAction* action, gpointer data);
void on_auto_measure_tool_radius_activate(GtkAction* action, gpointer data);
