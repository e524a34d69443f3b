// The vacuum table's two commands: with an idle controller and vacuum areas configured. GTK thread.
#pragma once

#include <gtk/gtk.h>

// Menu enable_vacuum: the zones under the head's current position on.
void on_enable_vacuum_activate(GtkAction* action, gpointer data);
// Menu disable_vacuum: the pump and every zone off.
void on_disable_vacuum_activate(GtkAction* action, gpointer data);
