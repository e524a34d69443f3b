// Table maintenance: drilling a grid of suction holes over the machine's own table and surfacing
// (equalizing) it, with the tool in the head. Each command asks its parameters, checks them, homes
// when it must and waits, the GUI alive, while its worker walks the pattern
// (commands/table_maint_patterns.h). GTK thread only, except the workers.
#pragma once

#include <gtk/gtk.h>

// Menu drill_cutting_table.
void on_drill_cutting_table_activate(GtkAction* action, gpointer data);
// Menu equalize_cutting_table.
void on_equalize_cutting_table_activate(GtkAction* action, gpointer data);

// Worker entries; the argument is the command's DrillRequest or EqualizeRequest, copied before the
// work. Each returns null.
void* drillTableThread(void* request);
void* equalizeTableThread(void* request);
